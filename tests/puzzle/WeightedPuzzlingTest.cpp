#include "tests/reference/RandomWeights.h"
#include "tests/reference/WeightedPenalties.h"
#include "tests/support/RandomAlignment.h"
#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/WeightSums.h"
#include "tessaly/puzzle/WeightedPuzzleStep.h"
#include "tessaly/quartet/QuartetTableFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace tessaly {
namespace {

TEST(WeightedPuzzleStep, PenaltiesAreTheSumsOverTheQuartetsOfTheirContradictedWeights)
{
    struct Case {
        int n;
        int checkEvery;  // the steps whose penalties are checked: every so many, and the last
    };
    // Rows of one and two 64-byte pieces; random weights with certain,
    // tied and spread quartets.
    const Case cases[] = {{9, 1}, {40, 1}, {70, 9}, {130, 1000}};
    for (const Case& c : cases) {
        WorkerPool pool(4);
        const QuartetWeights weights = reference::randomWeights(c.n, static_cast<unsigned>(c.n), pool);
        const auto weightOf = [&weights](int x, int a, int b, int cc) {
            return static_cast<std::int64_t>(weights.weight(x, a, b, cc));
        };
        std::vector<int> order(static_cast<std::size_t>(c.n));
        std::iota(order.begin(), order.end(), 0);
        std::mt19937 generator(static_cast<unsigned>(c.n));
        std::shuffle(order.begin(), order.end(), generator);
        PuzzleTree tree(order.data());
        WeightedPuzzleScratch scratch;
        for (int p = 4; p < c.n; ++p) {
            const int x = order[static_cast<std::size_t>(p)];
            if ((p - 4) % c.checkEvery == 0 || p == c.n - 1) {
                const std::vector<std::int64_t> expected = reference::weightedPenalties<std::int64_t>(tree, x, weightOf);
                for (InstructionSet way : instructionSetsOfThisCpu()) {
                    scratch.set = way;
                    weightedEdgePenalties(tree, x, weights, scratch);
                    ASSERT_EQ(scratch.penalty, expected) << c.n << " taxa, step " << p << ", way "
                                                         << static_cast<int>(way);
                }
            }
            weightedPuzzleStep(tree, x, weights, static_cast<int>(generator() % 1000), scratch);
        }
    }
}

TEST(WeightSums, EverySetSumsTheHalfBytesOfTheTreesTaxaInRowsOfUpToFourVectors)
{
    // The rows of one taxon x of a table of n taxa, random half-bytes (the
    // kernels do not rely on the zeros a table holds at x, b and c), and a
    // tree of some of the taxa: rows of 1 to 4 64-byte pieces.
    for (int n : {20, 200, 300, 477}) {
        const std::size_t rowBytes = (static_cast<std::size_t>(n) + 15) / 16 * 8;
        const std::size_t pairs = static_cast<std::size_t>(n) * (static_cast<std::size_t>(n) - 1) / 2;
        std::mt19937 generator(static_cast<unsigned>(n));
        std::vector<unsigned char> rows(pairs * rowBytes + 64);
        for (unsigned char& byte : rows)
            byte = static_cast<unsigned char>(generator());
        std::vector<int> ascending;
        std::vector<unsigned char> present(rowBytes + 64, 0);
        for (int taxon = 0; taxon < n; ++taxon) {
            if (generator() % 3 != 0) {
                ascending.push_back(taxon);
                present[static_cast<std::size_t>(taxon / 2)] |= static_cast<unsigned char>(0xf << (4 * (taxon % 2)));
            }
        }
        const std::size_t leaves = ascending.size();
        std::vector<int> positionOf(leaves);
        std::iota(positionOf.begin(), positionOf.end(), 0);
        std::shuffle(positionOf.begin(), positionOf.end(), generator);
        std::vector<std::size_t> triangleOf;
        std::vector<std::size_t> columnOf;
        for (int taxon : ascending) {
            triangleOf.push_back(static_cast<std::size_t>(taxon) * (static_cast<std::size_t>(taxon) - 1) / 2 * rowBytes);
            columnOf.push_back(static_cast<std::size_t>(taxon) * rowBytes);
        }
        std::vector<std::int32_t> expected(leaves * leaves, -1);
        for (std::size_t ci = 1; ci < leaves; ++ci)
            for (std::size_t bi = 0; bi < ci; ++bi) {
                const unsigned char* row = &rows[triangleOf[ci] + columnOf[bi]];
                std::int32_t sum = 0;
                for (int a : ascending)
                    sum += (row[a / 2] >> (4 * (a % 2))) & 0xf;
                const std::size_t first = static_cast<std::size_t>(std::min(positionOf[ci], positionOf[bi]));
                const std::size_t second = static_cast<std::size_t>(std::max(positionOf[ci], positionOf[bi]));
                expected[first * leaves + second] = sum;
            }
        for (InstructionSet set : instructionSetsOfThisCpu()) {
            std::vector<std::int32_t> sums(leaves * leaves, -1);
            WeightSumRun run;
            run.rows = rows.data();
            run.rowBytes = rowBytes;
            run.leaves = leaves;
            run.triangleOf = triangleOf.data();
            run.columnOf = columnOf.data();
            run.positionOf = positionOf.data();
            run.present = present.data();
            run.pairSums = sums.data();
            sumWeights(set, run);
            ASSERT_EQ(sums, expected) << n << " taxa, set " << static_cast<int>(set);
        }
    }
}

TEST(WeightedPuzzleStep, CertainWeightsGiveTheUnweightedPenaltiesInLevels)
{
    // Below and from the size where the unweighted step reads in memory order.
    for (int n : {12, 40, MEMORY_ORDER_FROM + 5}) {
        WorkerPool pool(4);
        const QuartetTable table = fillQuartetTable(test::randomAlignment(n, 60, 3, "ACGT-", 0.5), pool).table;
        const QuartetWeights weights = reference::certainWeights(table);
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        int best[4];
        table.bestOf(order[0], order[1], order[2], order[3], best);
        PuzzleTree tree(best);
        PuzzleScratch unweighted;
        WeightedPuzzleScratch weighted;
        for (int p = 4; p < n; ++p) {
            const int x = order[static_cast<std::size_t>(p)];
            edgePenalties(tree, x, table, unweighted);
            weightedEdgePenalties(tree, x, weights, weighted);
            std::vector<std::int64_t> expected = unweighted.penalty;
            for (std::int64_t& penalty : expected)
                penalty *= QuartetWeights::LEVELS;
            ASSERT_EQ(weighted.penalty, expected) << n << " taxa, step " << p;
            puzzleStep(tree, x, table, p, unweighted);
        }
    }
}

TEST(WeightedPuzzleStep, ItsScratchHoldsNoMoreThanItCounts)
{
    for (int n : {5, 60, 130}) {
        const QuartetWeights weights(n);
        const int start[4] = {0, 1, 2, 3};
        PuzzleTree tree(start);
        WeightedPuzzleScratch s;
        for (int x = 4; x < n; ++x)
            weightedPuzzleStep(tree, x, weights, x, s);
        auto held = [](const auto& v) { return static_cast<unsigned long long>(v.capacity() * sizeof v[0]); };
        const unsigned long long bytes = held(s.ascending) + held(s.triangleOf) + held(s.columnOf) +
                                         held(s.positionOf) + held(s.present) + held(s.pairSums) + held(s.prefix) +
                                         held(s.ending) + held(s.starting) + held(s.penalty);
        EXPECT_LE(bytes, WeightedPuzzleScratch::bytesFor(n)) << n << " taxa";
    }
}

} // namespace
} // namespace tessaly
