#include "tests/support/RandomAlignment.h"
#include "tests/reference/RandomWeights.h"
#include "tests/reference/ReferencePuzzling.h"
#include "tests/reference/SearchedTable.h"
#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/quartet/QuartetTableFill.h"

#include "simulate/JukesCantor.h"
#include "simulate/ModelTree.h"
#include "simulate/PortableRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

std::string runs(const QuartetTable& table, bool exhaustive, int orderings, int threads, GlibcRandom& random,
                 std::string* console = nullptr, const QuartetWeights* weights = nullptr)
{
    PuzzlingSettings settings;
    settings.exhaustive = exhaustive;
    settings.orderings = orderings;
    WorkerPool pool(threads);
    std::ostringstream trees;
    std::ostringstream progress;
    runPuzzling(table, weights, settings, pool, random, trees, progress, "in a test");
    if (console)
        *console = progress.str();
    return trees.str();
}

TEST(PuzzlingRuns, WriteTheTreesOfTheStraightforwardPuzzlingByteForByte)
{
    struct Case {
        int n;
        int sites;
        const char* alphabet;
        double sameness;  // high: equal sequences, tied quartets, gap-only columns
        bool exhaustive;
        int orderings;
    };
    const Case cases[] = {
        {4, 10, "ACGT", 0.0, false, 5},  {5, 20, "AC-", 0.5, true, 0},    {6, 8, "ACGTacgtN", 0.3, true, 0},
        {7, 30, "ACGT-", 0.6, true, 0},  {9, 50, "ACGT", 0.2, false, 40}, {12, 6, "AC", 0.9, false, 30},
        {16, 40, "ACgt-N", 0.5, false, 20}, {23, 100, "ACGT", 0.4, false, 10}, {31, 15, "AC-", 0.8, false, 6},
        {44, 60, "ACGT-", 0.5, false, 3}, {60, 30, "ACGTa", 0.6, false, 2},
    };
    for (const Case& c : cases) {
        const auto sequence = test::randomAlignment(c.n, c.sites, static_cast<unsigned>(7 * c.n), c.alphabet, c.sameness);
        const reference::SearchedTable searched = reference::fillSearchedTable(sequence);
        WorkerPool pool(2);
        const QuartetTable table = fillQuartetTable(sequence, pool).table;
        GlibcRandom referenceRandom(static_cast<unsigned>(c.n));
        const std::string expected =
            reference::puzzlingRuns(searched, c.n, c.exhaustive, c.orderings, referenceRandom);
        for (int threads : {1, 3, 8}) {
            GlibcRandom random(static_cast<unsigned>(c.n));
            ASSERT_EQ(runs(table, c.exhaustive, c.orderings, threads, random), expected)
                << c.n << " taxa, " << threads << " threads";
            // The generator ends where the reference's does, so the next
            // data set is the same too.
            EXPECT_TRUE(random == referenceRandom) << c.n << " taxa, " << threads << " threads";
        }
    }
}

TEST(PuzzlingRuns, InMemoryOrderWriteTheTreesOfTheStraightforwardPuzzlingOnTheSameTable)
{
    // The smallest table whose rows are read in memory order. Sequences
    // grown along a caterpillar, so that
    const int n = MEMORY_ORDER_FROM;
    std::string caterpillar = "t0:0.05";
    for (int k = 1; k < n; ++k)
        caterpillar = "(" + caterpillar + ",t" + std::to_string(k) + ":0.05):0.05";
    // taxa go to inner edges as well as to leaves'; the taxa in no order
    // along it.
    simulate::PortableRandom simulation(3);
    auto sequence =
        simulate::simulateJukesCantor(simulate::parseModelTree(caterpillar + ";", "a test"), 100, simulation).sequences;
    std::shuffle(sequence.begin(), sequence.end(), std::mt19937(3));
    WorkerPool pool(4);
    const QuartetTable table = fillQuartetTable(sequence, pool).table;
    const reference::SearchedTable searched = reference::searchedCopyOf(table);
    GlibcRandom referenceRandom(9);
    const std::string expected = reference::puzzlingRuns(searched, n, false, 1, referenceRandom);
    for (int threads : {1, 2}) {
        GlibcRandom random(9);
        EXPECT_EQ(runs(table, false, 1, threads, random), expected) << threads << " threads";
    }
}

TEST(PuzzlingRuns, TreeCountsOfBothModes)
{
    WorkerPool pool(1);
    auto tableOf = [&pool](int n) {
        return fillQuartetTable(test::randomAlignment(n, 30, static_cast<unsigned>(n)), pool).table;
    };
    GlibcRandom random(3);
    const QuartetTable four = tableOf(4);
    // Four taxa: the start tree alone, and in random mode the same line
    // for every order, since the lookup ignores the order of the taxa.
    const std::string one = runs(four, true, 0, 2, random);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1);
    EXPECT_EQ(runs(four, false, 3, 2, random), one + one + one);

    const std::string five = runs(tableOf(5), true, 0, 2, random);
    EXPECT_EQ(std::count(five.begin(), five.end(), '\n'), 5);
    std::string console;
    const std::string eight = runs(tableOf(8), true, 0, 4, random, &console);
    EXPECT_EQ(std::count(eight.begin(), eight.end(), '\n'), 1680);
    EXPECT_EQ(console, "1000\n");
    EXPECT_EQ(runs(tableOf(6), false, 0, 2, random), "");
}

TEST(PuzzlingRuns, WriteTheSameTreesOnEveryThreadCount)
{
    // Enough trees of enough taxa that the work is shared out.
    const int n = 37;
    WorkerPool pool(4);
    const QuartetTable table = fillQuartetTable(test::randomAlignment(n, 50, 11, "ACGT-", 0.4), pool).table;
    GlibcRandom oneRandom(5);
    const std::string one = runs(table, false, 700, 1, oneRandom);
    for (int threads : {2, 5, 15}) {
        GlibcRandom random(5);
        ASSERT_EQ(runs(table, false, 700, threads, random), one) << threads << " threads";
        EXPECT_TRUE(random == oneRandom) << threads << " threads";
    }
}

TEST(WeightedPuzzlingRuns, WithCertainWeightsWriteTheTreesOfTheUnweightedPuzzling)
{
    struct Case {
        int n;
        bool exhaustive;
        int orderings;
    };
    const Case cases[] = {{7, true, 0}, {12, false, 200}, {40, false, 30}, {MEMORY_ORDER_FROM + 5, false, 2}};
    for (const Case& c : cases) {
        WorkerPool pool(4);
        const QuartetTable table =
            fillQuartetTable(test::randomAlignment(c.n, 40, static_cast<unsigned>(c.n), "ACGT-", 0.5), pool).table;
        const QuartetWeights weights = reference::certainWeights(table);
        GlibcRandom unweightedRandom(2);
        const std::string expected = runs(table, c.exhaustive, c.orderings, 2, unweightedRandom);
        GlibcRandom random(2);
        EXPECT_EQ(runs(table, c.exhaustive, c.orderings, 2, random, nullptr, &weights), expected) << c.n << " taxa";
        EXPECT_TRUE(random == unweightedRandom) << c.n << " taxa";
    }
}

TEST(WeightedPuzzlingRuns, WriteTheSameTreesOnEveryThreadCount)
{
    // Enough trees of enough taxa that the work is shared out, in both modes.
    struct Case {
        int n;
        bool exhaustive;
        int orderings;
    };
    const Case cases[] = {{8, true, 0}, {37, false, 500}};
    for (const Case& c : cases) {
        WorkerPool pool(4);
        const QuartetWeights weights = reference::randomWeights(c.n, 11, pool);
        const QuartetTable table = fillQuartetTable(test::randomAlignment(c.n, 50, 11, "ACGT-", 0.4), pool).table;
        GlibcRandom oneRandom(5);
        const std::string one = runs(table, c.exhaustive, c.orderings, 1, oneRandom, nullptr, &weights);
        for (int threads : {2, 5, 15}) {
            GlibcRandom random(5);
            ASSERT_EQ(runs(table, c.exhaustive, c.orderings, threads, random, nullptr, &weights), one)
                << c.n << " taxa, " << threads << " threads";
            EXPECT_TRUE(random == oneRandom) << c.n << " taxa, " << threads << " threads";
        }
    }
}

TEST(PuzzlingRuns, SkippingTheDrawsLeavesTheGeneratorWhereARunLeavesIt)
{
    WorkerPool pool(1);
    for (int n : {4, 5, 12, 31}) {
        const QuartetTable table = fillQuartetTable(test::randomAlignment(n, 20, static_cast<unsigned>(n)), pool).table;
        for (int orderings : {0, 1, 37}) {
            GlibcRandom run(static_cast<unsigned>(n + orderings));
            runs(table, false, orderings, 1, run);
            GlibcRandom skipped(static_cast<unsigned>(n + orderings));
            skipPuzzlingDraws(n, orderings, skipped);
            EXPECT_TRUE(skipped == run) << n << " taxa, " << orderings << " orderings";
        }
    }
}

TEST(Randomize, MakesBetweenNAndNPlus99ExchangesOfAPermutation)
{
    for (unsigned seed : {1u, 2u, 3u, 99u}) {
        const int n = 9;
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        GlibcRandom random(seed);
        randomize(order.data(), n, random);

        // One draw for the count, two per exchange.
        GlibcRandom replay(seed);
        int draws = 0;
        while (replay != random && draws < 1000) {
            replay.next();
            ++draws;
        }
        EXPECT_EQ(draws % 2, 1);
        EXPECT_GE((draws - 1) / 2, n);
        EXPECT_LE((draws - 1) / 2, n + 99);

        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> identity(n);
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(sorted, identity);
    }
}

} // namespace
} // namespace tessaly
