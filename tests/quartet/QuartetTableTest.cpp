#include "tests/support/RandomAlignment.h"
#include "tests/reference/SearchedTable.h"
#include "tests/reference/ThreePassScoring.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetTableFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

std::vector<int> answer(const QuartetTable& table, int a, int b, int c, int d)
{
    int best[4];
    table.bestOf(a, b, c, d, best);
    return {best[0], best[1], best[2], best[3]};
}

TEST(QuartetTable, LookupIgnoresTheOrderOfTheTaxa)
{
    // The last column joins taxon 0 with taxon 2: ac|bd.
    WorkerPool pool(1);
    const QuartetTableFill fill = fillQuartetTable({"AAAA", "AAAC", "AAAA", "AAAC"}, pool);
    std::vector<int> taxa{0, 1, 2, 3};
    do {
        EXPECT_EQ(answer(fill.table, taxa[0], taxa[1], taxa[2], taxa[3]), (std::vector<int>{0, 2, 1, 3}));
    } while (std::next_permutation(taxa.begin(), taxa.end()));
    EXPECT_EQ(fill.tied, 0u);
}

TEST(QuartetTable, HoldsWhatTheSearchedTableHoldsForEveryQuartet)
{
    struct Case {
        int n;
        int sites;
        const char* alphabet;
        double sameness;
    };
    const Case cases[] = {{4, 8, "AC", 0.5}, {9, 40, "ACGT-", 0.3}, {17, 5, "ACa-", 0.8}, {23, 70, "ACGTN", 0.6}};
    for (const Case& c : cases) {
        const auto sequence = test::randomAlignment(c.n, c.sites, static_cast<unsigned>(c.n), c.alphabet, c.sameness);
        const reference::SearchedTable searched = reference::fillSearchedTable(sequence);
        WorkerPool pool(3);
        const QuartetTableFill fill = fillQuartetTable(sequence, pool);
        for (int row = 0; row < searched.count; ++row) {
            const int* q = &searched.combinations[4 * static_cast<std::size_t>(row)];
            int expected[4];
            reference::bestOf(q[0], q[1], q[2], q[3], expected, searched);
            ASSERT_EQ(answer(fill.table, q[2], q[0], q[3], q[1]), std::vector<int>(expected, expected + 4))
                << c.n << " taxa, row " << row;
        }
    }
}

TEST(QuartetTable, RowsOfSeveralWordsHoldEachQuartetOnce)
{
    // 70 taxa: rows of 9 bytes, read as two words, each held twice.
    const int n = 70;
    const auto sequence = test::randomAlignment(n, 12, 5, "ACGT-", 0.5);
    WorkerPool pool(4);
    const QuartetTableFill fill = fillQuartetTable(sequence, pool);
    std::mt19937 generator(3);
    for (int trial = 0; trial < 3000; ++trial) {
        int s[4];
        do {
            for (int& taxon : s)
                taxon = static_cast<int>(generator() % n);
            std::sort(s, s + 4);
        } while (std::adjacent_find(s, s + 4) != s + 4);
        int expected[4];
        reference::bestOf(sequence, s[0], s[1], s[2], s[3], expected);
        std::sort(expected + 2, expected + 4);
        ASSERT_EQ(answer(fill.table, s[3], s[1], s[0], s[2]), std::vector<int>(expected, expected + 4));
        // Each of the four taxa has exactly one bit for the quartet.
        for (int position = 0; position < 4; ++position) {
            const int x = s[position];
            int bits = 0;
            for (int p = 0; p < 4; ++p) {
                if (p == position)
                    continue;
                int other[2];
                int k = 0;
                for (int q = 0; q < 4; ++q)
                    if (q != position && q != p)
                        other[k++] = s[q];
                const int a = s[p];
                bits += (fill.table.row(x, other[0], other[1])[a / 8] >> (a % 8)) & 1;
                // Below 128 taxa the row lies also at the triangle of the smaller taxon.
                const unsigned char* mirrored =
                    fill.table.rowsOf(x) + fill.table.triangleOffset(other[0]) + fill.table.columnOffset(other[1]);
                ASSERT_TRUE(std::equal(mirrored, mirrored + fill.table.rowBytes(), fill.table.row(x, other[0], other[1])));
            }
            ASSERT_EQ(bits, 1);
        }
    }
}

TEST(QuartetTable, ARunRecordsWhatItsQuartetsRecordOneByOne)
{
    // Runs that begin anywhere in a byte and end anywhere below s1, in rows
    // of one to several bytes.
    struct Case {
        int n;
        int from;
        int count;
        int s1;
        int s2;
        int s3;
    };
    const Case cases[] = {{4, 0, 1, 1, 2, 3},      {12, 3, 5, 8, 9, 11},    {40, 0, 32, 33, 34, 39},
                          {70, 37, 27, 64, 65, 69}, {70, 7, 57, 64, 66, 68}, {100, 32, 1, 33, 50, 99}};
    std::mt19937 generator(7);
    for (const Case& c : cases) {
        QuartetTable run(c.n);
        QuartetTable single(c.n);
        std::vector<int> topology(static_cast<std::size_t>(c.count));
        for (int& t : topology)
            t = static_cast<int>(generator() % 3);
        run.recordRun(c.from, c.count, c.s1, c.s2, c.s3, topology.data());
        for (int q = 0; q < c.count; ++q) {
            const int s[4] = {c.from + q, c.s1, c.s2, c.s3};
            single.record(s, topology[static_cast<std::size_t>(q)]);
        }
        for (int x = 0; x < c.n; ++x)
            for (int b = 1; b < c.n; ++b)
                for (int a = 0; a < b; ++a)
                    ASSERT_TRUE(std::equal(run.row(x, a, b), run.row(x, a, b) + run.rowBytes(), single.row(x, a, b)))
                        << c.n << " taxa, run from " << c.from;
    }
}

TEST(QuartetTable, IsTheSameForEveryThreadCountAndCountsTies)
{
    // Enough quartets that the work is shared out.
    const int n = 40;
    const auto sequence = test::randomAlignment(n, 100, 5, "ACG-", 0.7);
    WorkerPool onePool(1);
    WorkerPool manyPool(7);
    const QuartetTableFill one = fillQuartetTable(sequence, onePool);
    const QuartetTableFill many = fillQuartetTable(sequence, manyPool);
    for (int x = 0; x < n; ++x)
        for (int c = 1; c < n; ++c)
            for (int b = 0; b < c; ++b)
                ASSERT_TRUE(std::equal(one.table.row(x, b, c), one.table.row(x, b, c) + one.table.rowBytes(),
                                       many.table.row(x, b, c)));
    EXPECT_EQ(one.tied, many.tied);

    // Equal sequences tie every quartet.
    EXPECT_EQ(fillQuartetTable(std::vector<std::string>(7, "ACGTA"), manyPool).tied,
              static_cast<std::uint64_t>(ncr(7, 4)));
}

} // namespace
} // namespace tessaly
