#include "Combination.h"
#include "Counting.h"
#include "NewickTree.h"
#include "PuzzlingRuns.h"
#include "QuartetTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

QuartetTable tableFor(int n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<std::string> sequence(static_cast<std::size_t>(n));
    for (std::string& s : sequence)
        for (int i = 0; i < 30; ++i)
            s += "ACGT"[generator() % 4];
    QuartetTable table;
    table.resize(ncr(n, 4));
    fillQuartetTable(sequence, n, table, 1);
    return table;
}

// One tree at a time, straight from the description of the runs, each
// draw taken when its insertion comes: the reference the batched, threaded
// runs are held against.
std::string straightforwardRuns(const QuartetTable& table, int n, bool exhaustive, int orderingCount)
{
    std::ostringstream trees;
    Combination triples(n, 3);
    int best[4];
    std::vector<int> seqOrder(static_cast<std::size_t>(n));
    // One draw per insertion, taken as link(int) takes it.
    auto puzzle = [&](NewickTree& tree, int x) { puzzleStep(tree, x, table, triples, std::rand()); };
    if (exhaustive) {
        for (int s = 0; s < table.count; ++s) {
            const int* q = &table.combinations[4 * static_cast<std::size_t>(s)];
            bestOf(q[3], q[2], q[1], q[0], best, table);
            NewickTree start(best);
            NewickTree working(best);
            std::vector<int> rest;
            for (int taxon = 0; taxon < n; ++taxon)
                if (std::find(q, q + 4, taxon) == q + 4)
                    rest.push_back(taxon);
            do {
                working = start;
                for (int x : rest)
                    puzzle(working, x);
                trees << working << ";\n";
            } while (std::next_permutation(rest.begin(), rest.end()));
        }
    } else {
        std::iota(seqOrder.begin(), seqOrder.end(), 0);
        for (int k = 0; k < orderingCount; ++k) {
            randomize(seqOrder.data(), n);
            bestOf(seqOrder[0], seqOrder[1], seqOrder[2], seqOrder[3], best, table);
            NewickTree tree(best);
            for (int p = 4; p < n; ++p)
                puzzle(tree, seqOrder[static_cast<std::size_t>(p)]);
            trees << tree << ";\n";
        }
    }
    return trees.str();
}

std::string runs(const QuartetTable& table, int n, bool exhaustive, int orderingCount, int threads,
                 std::string* console = nullptr)
{
    PuzzlingSettings settings;
    settings.exhaustive = exhaustive;
    settings.orderingCount = orderingCount;
    settings.threads = threads;
    std::ostringstream trees;
    std::ostringstream progress;
    runPuzzling(table, n, settings, trees, progress, "in a test");
    if (console)
        *console = progress.str();
    return trees.str();
}

TEST(PuzzlingRuns, BatchedThreadedRunsEqualTheStraightforwardOnes)
{
    struct Case {
        int n;
        bool exhaustive;
        int orderings;
    };
    const Case cases[] = {{7, true, 0}, {9, false, 300}, {14, false, 50}};
    for (const Case& c : cases) {
        const QuartetTable table = tableFor(c.n, static_cast<unsigned>(c.n));
        std::srand(11);
        const std::string expected = straightforwardRuns(table, c.n, c.exhaustive, c.orderings);
        for (int threads : {1, 3, 8}) {
            std::srand(11);
            EXPECT_EQ(runs(table, c.n, c.exhaustive, c.orderings, threads), expected)
                << c.n << " taxa, " << threads << " threads";
        }
        // The generator ends in the same state, so the next data set is unchanged too.
        std::srand(11);
        straightforwardRuns(table, c.n, c.exhaustive, c.orderings);
        const int afterReference = std::rand();
        std::srand(11);
        runs(table, c.n, c.exhaustive, c.orderings, 4);
        EXPECT_EQ(std::rand(), afterReference);
    }
}

TEST(PuzzlingRuns, TreeCountsOfBothModes)
{
    const QuartetTable four = tableFor(4, 1);
    // Four taxa: the start tree alone, and in random mode the same line
    // for every order, since the lookup ignores the order of the taxa.
    const std::string one = runs(four, 4, true, 0, 2);
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1);
    EXPECT_EQ(runs(four, 4, false, 3, 2), one + one + one);

    const std::string five = runs(tableFor(5, 2), 5, true, 0, 2);
    EXPECT_EQ(std::count(five.begin(), five.end(), '\n'), 5);
    std::string console;
    const std::string eight = runs(tableFor(8, 3), 8, true, 0, 4, &console);
    EXPECT_EQ(std::count(eight.begin(), eight.end(), '\n'), 1680);
    EXPECT_EQ(console, "1000\n");
    EXPECT_EQ(runs(tableFor(6, 4), 6, false, 0, 2), "");
}

TEST(Randomize, MakesBetweenNAndNPlus99ExchangesOfAPermutation)
{
    for (unsigned seed : {1u, 2u, 3u, 99u}) {
        const int n = 9;
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::srand(seed);
        randomize(order.data(), n);
        const int after = std::rand();

        std::srand(seed);
        const int exchanges = n + std::rand() % 100;
        for (int e = 0; e < 2 * exchanges; ++e)
            std::rand();
        EXPECT_EQ(std::rand(), after) << "draws of seed " << seed;
        EXPECT_GE(exchanges, n);
        EXPECT_LE(exchanges, n + 99);

        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> identity(n);
        std::iota(identity.begin(), identity.end(), 0);
        EXPECT_EQ(sorted, identity);
    }
}

} // namespace
} // namespace tessaly
