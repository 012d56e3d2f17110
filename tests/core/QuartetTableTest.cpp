#include "Counting.h"
#include "QuartetTable.h"
#include "SitePatterns.h"
#include "TopologyScore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

std::vector<std::string> randomSequences(int n, int sites, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::string> sequence(static_cast<std::size_t>(n));
    for (std::string& s : sequence)
        for (int i = 0; i < sites; ++i)
            s += "ACGT"[generator() % 4];
    return sequence;
}

std::vector<int> row(const std::vector<int>& table, int r)
{
    return std::vector<int>(table.begin() + 4 * r, table.begin() + 4 * r + 4);
}

TEST(QuartetTable, FiveTaxaRowsAreSortedAndHoldEachAnswerReversed)
{
    const std::vector<std::string> sequence = randomSequences(5, 40, 3);
    QuartetTable table;
    table.resize(ncr(5, 4));
    fillQuartetTable(sequence, 5, table, 1);

    const std::vector<std::vector<int>> expected{{3, 2, 1, 0}, {4, 2, 1, 0}, {4, 3, 1, 0}, {4, 3, 2, 0}, {4, 3, 2, 1}};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(row(table.combinations, r), expected[static_cast<std::size_t>(r)]);
        const std::vector<int>& q = expected[static_cast<std::size_t>(r)];
        long double p[NUM_CLASSES];
        int best[4];
        bestOf(p, sequence, q[3], q[2], q[1], q[0], best);
        EXPECT_EQ(row(table.lookup, r), (std::vector<int>{best[3], best[2], best[1], best[0]}));
    }
}

TEST(QuartetTable, CompareAndBinarySearch)
{
    const std::vector<int> rows{4, 3, 1, 0};
    EXPECT_EQ(compare(rows.data(), 0, 4, 3, 2, 0), -1);
    EXPECT_EQ(compare(rows.data(), 0, 4, 2, 9, 9), 1);
    EXPECT_EQ(compare(rows.data(), 0, 4, 3, 1, 0), 0);

    QuartetTable table;
    table.resize(ncr(9, 4));
    fillQuartetTable(randomSequences(9, 20, 4), 9, table, 1);
    for (int r = 0; r < table.count; ++r) {
        const int* key = &table.combinations[4 * static_cast<std::size_t>(r)];
        EXPECT_EQ(binarySearch(table.combinations.data(), key[0], key[1], key[2], key[3], 0, table.count - 1), r);
    }
    EXPECT_EQ(binarySearch(table.combinations.data(), 8, 8, 1, 0, 0, table.count - 1), -1);
}

TEST(QuartetTable, LookupIgnoresTheOrderOfTheTaxa)
{
    // Columns join taxon 0 with taxon 2: the answer is ac|bd.
    const std::vector<std::string> sequence{"AAAA", "AAAC", "AAAA", "AAAC"};
    QuartetTable table;
    table.resize(1);
    fillQuartetTable(sequence, 4, table, 1);
    EXPECT_EQ(row(table.lookup, 0), (std::vector<int>{3, 1, 2, 0}));

    std::vector<int> taxa{0, 1, 2, 3};
    int orders = 0;
    do {
        int best[4];
        bestOf(taxa[0], taxa[1], taxa[2], taxa[3], best, table);
        EXPECT_EQ(std::vector<int>(best, best + 4), (std::vector<int>{0, 2, 1, 3}));
        ++orders;
    } while (std::next_permutation(taxa.begin(), taxa.end()));
    EXPECT_EQ(orders, 24);
}

TEST(QuartetTable, IsTheSameForEveryThreadCount)
{
    const std::vector<std::string> sequence = randomSequences(16, 60, 5);
    QuartetTable one;
    QuartetTable many;
    one.resize(ncr(16, 4));
    many.resize(ncr(16, 4));
    fillQuartetTable(sequence, 16, one, 1);
    fillQuartetTable(sequence, 16, many, 7);
    EXPECT_EQ(one.combinations, many.combinations);
    EXPECT_EQ(one.lookup, many.lookup);
}

} // namespace
} // namespace tessaly
