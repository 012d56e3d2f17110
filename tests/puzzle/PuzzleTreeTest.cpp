#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/PuzzleTree.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace tessaly {
namespace {

const int START[4] = {0, 1, 2, 3};

TEST(PuzzleTree, StartTreeKeepsTheGivenOrder)
{
    const int q[4] = {5, 2, 7, 0};
    EXPECT_EQ(PuzzleTree(q).newick(), "((5:1,2:1):1,(7:1,0:1))");
    EXPECT_EQ(PuzzleTree(START).leafCount(), 4);
}

TEST(PuzzleTree, AStepWithoutPenaltiesTakesTheEdgeTheDrawNames)
{
    // A table with no quartet recorded penalises nothing: every edge is a
    // candidate, in edge order, and the draw picks one.
    const QuartetTable empty(5);
    struct Case {
        int draw;
        const char* text;
    };
    const Case cases[] = {
        {0, "(((0:1,4:1):1,1:1):1,(2:1,3:1))"},
        {1, "((0:1,(1:1,4:1):1):1,(2:1,3:1))"},
        {2, "(((0:1,1:1):1,4:1):1,(2:1,3:1))"},
        {3, "((0:1,1:1):1,((2:1,4:1):1,3:1))"},
        {4, "((0:1,1:1):1,(2:1,(3:1,4:1):1))"},
        {5, "(((0:1,4:1):1,1:1):1,(2:1,3:1))"},  // 5 mod 5 is edge 0 again
    };
    PuzzleScratch scratch;
    for (const Case& c : cases) {
        PuzzleTree tree(START);
        puzzleStep(tree, 4, empty, c.draw, scratch);
        EXPECT_EQ(tree.newick(), c.text) << c.draw;
    }
    // The new edges follow the split one: edge 1 of the start tree became
    // edges 1 (leaf 1), 2 (leaf 4) and 3 (their clade).
    PuzzleTree tree(START);
    puzzleStep(tree, 4, QuartetTable(6), 1, scratch);
    puzzleStep(tree, 5, QuartetTable(6), 2, scratch);
    EXPECT_EQ(tree.newick(), "((0:1,(1:1,(4:1,5:1):1):1):1,(2:1,3:1))");
}

TEST(PuzzleTree, CopiesShareNothing)
{
    const QuartetTable empty(5);
    PuzzleScratch scratch;
    const PuzzleTree start(START);
    PuzzleTree copy = start;
    puzzleStep(copy, 4, empty, 1, scratch);
    EXPECT_EQ(start.newick(), "((0:1,1:1):1,(2:1,3:1))");
}

TEST(PuzzleTree, KeepsTheLeafOrderAndEachSubtreesRunOfLeaves)
{
    std::mt19937 generator(5);
    PuzzleScratch scratch;
    for (int trial = 0; trial < 20; ++trial) {
        const int n = 5 + trial * 3;
        PuzzleTree tree(START);
        for (int x = 4; x < n; ++x) {
            puzzleStep(tree, x, QuartetTable(n), static_cast<int>(generator() % 1000), scratch);
            // A walk of the post-order finds them afresh, by node, then
            // in the post-order's entries.
            std::vector<int> taxa, first(tree.nodes().size()), end(tree.nodes().size());
            for (int node : tree.postOrder()) {
                const PuzzleTree::Node& at = tree.nodes()[static_cast<std::size_t>(node)];
                const std::size_t v = static_cast<std::size_t>(node);
                if (at.taxon >= 0) {
                    first[v] = static_cast<int>(taxa.size());
                    taxa.push_back(at.taxon);
                    end[v] = static_cast<int>(taxa.size());
                } else {
                    first[v] = first[static_cast<std::size_t>(at.child[0])];
                    end[v] = end[static_cast<std::size_t>(at.child[1])];
                }
            }
            std::vector<int> firstOfEntry, endOfEntry;
            for (int node : tree.postOrder()) {
                firstOfEntry.push_back(first[static_cast<std::size_t>(node)]);
                endOfEntry.push_back(end[static_cast<std::size_t>(node)]);
            }
            ASSERT_EQ(tree.leafTaxa(), taxa) << tree.newick();
            ASSERT_EQ(tree.firstLeaf(), firstOfEntry) << tree.newick();
            ASSERT_EQ(tree.endLeaf(), endOfEntry) << tree.newick();
        }
    }
}

TEST(PuzzleTree, ItsTextIsAsLongAsItsTaxaSay)
{
    // ((0:1,1:1):1,(2:1,3:1));\n is 25 characters.
    EXPECT_EQ(treeLineBytes(4), 25);
    std::mt19937 generator(7);
    PuzzleScratch scratch;
    PuzzleTree tree(START);
    const int n = 120;  // labels of one, two and three digits
    for (int x = 4; x < n; ++x) {
        puzzleStep(tree, x, QuartetTable(n), static_cast<int>(generator() % 1000), scratch);
        ASSERT_EQ(static_cast<long double>(tree.newick().size()), PuzzleTree::newickBytes(x + 1)) << tree.newick();
    }
}

// The taxa under a node, one bit each.
std::uint64_t taxaBelow(const PuzzleTree& tree, int node, std::vector<std::uint64_t>& below)
{
    const PuzzleTree::Node& at = tree.nodes()[static_cast<std::size_t>(node)];
    below[static_cast<std::size_t>(node)] = at.taxon >= 0 ? std::uint64_t(1) << at.taxon
                                                          : taxaBelow(tree, at.child[0], below) |
                                                                taxaBelow(tree, at.child[1], below);
    return below[static_cast<std::size_t>(node)];
}

// The splits of a tree's inner edges, each as the side without taxon 0.
std::set<std::uint64_t> splits(const PuzzleTree& tree)
{
    std::vector<std::uint64_t> below(tree.nodes().size(), 0);
    const std::uint64_t all = taxaBelow(tree, PuzzleTree::ROOT, below);
    std::set<std::uint64_t> result;
    for (std::size_t node = 1; node < below.size(); ++node) {
        const std::uint64_t side = below[node] & 1 ? all & ~below[node] : below[node];
        const std::uint64_t rest = all & ~side;
        if ((side & (side - 1)) != 0 && (rest & (rest - 1)) != 0)
            result.insert(side);
    }
    return result;
}

TEST(PuzzleStep, OnTheQuartetsOfAKnownTreeEveryInsertionLandsWhereTheTreeSays)
{
    std::mt19937 generator(41);
    PuzzleScratch scratch;
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 5 + trial % 30;
        // A random tree on n taxa, grown by steps without penalties.
        PuzzleTree known(START);
        for (int x = 4; x < n; ++x)
            puzzleStep(known, x, QuartetTable(n), static_cast<int>(generator() % 1000), scratch);
        const std::set<std::uint64_t> knownSplits = splits(known);

        // Its quartets: s0 s1 | s2 s3 when a split parts the two pairs.
        QuartetTable table(n);
        for (int d = 3; d < n; ++d)
            for (int c = 2; c < d; ++c)
                for (int b = 1; b < c; ++b)
                    for (int a = 0; a < b; ++a) {
                        const int s[4] = {a, b, c, d};
                        int topology = 0;
                        for (std::uint64_t side : knownSplits) {
                            auto in = [side](int taxon) { return (side >> taxon) & 1; };
                            if (in(a) == in(b) && in(c) == in(d) && in(a) != in(c))
                                topology = 0;
                            else if (in(a) == in(c) && in(b) == in(d) && in(a) != in(b))
                                topology = 1;
                            else if (in(a) == in(d) && in(b) == in(c) && in(a) != in(b))
                                topology = 2;
                            else
                                continue;
                            break;
                        }
                        table.record(s, topology);
                    }
        table.mirror();

        // Any order and any draws rebuild it: one edge contradicts no quartet.
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            order[static_cast<std::size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), generator);
        int best[4];
        table.bestOf(order[0], order[1], order[2], order[3], best);
        PuzzleTree tree(best);
        for (int p = 4; p < n; ++p) {
            const int x = order[static_cast<std::size_t>(p)];
            edgePenalties(tree, x, table, scratch);
            int zero = 0;
            for (std::size_t k = 0; k < tree.postOrder().size(); ++k)
                zero += tree.hasEdge(tree.postOrder()[k]) && scratch.penalty[k] == 0 ? 1 : 0;
            ASSERT_EQ(zero, 1) << "trial " << trial << ", taxon " << x;
            puzzleStep(tree, x, table, static_cast<int>(generator() % 1000), scratch);
        }
        EXPECT_EQ(splits(tree), knownSplits) << known.newick() << " rebuilt as " << tree.newick();
    }
}

TEST(PuzzleStep, PenaltyOfAnEdgeCountsTheQuartetsItContradicts)
{
    // The start tree 0 1 | 2 3, with taxon 4 to come; its edges in order are
    // those of leaves 0 and 1, the inner edge, and those of leaves 2 and 3.
    QuartetTable table(5);
    const int q1[4] = {0, 1, 2, 4};
    const int q2[4] = {1, 2, 3, 4};
    const int others[2][4] = {{0, 1, 3, 4}, {0, 2, 3, 4}};
    table.record(q1, 2);  // 0 4 | 1 2
    table.record(q2, 2);  // 1 4 | 2 3
    for (const auto& q : others)
        table.record(q, 0);  // 0 1 | 3 4 and 0 2 | 3 4
    table.mirror();
    PuzzleScratch scratch;
    const PuzzleTree tree(START);
    edgePenalties(tree, 4, table, scratch);
    std::vector<std::int64_t> byEdge;
    for (std::size_t k = 0; k < tree.postOrder().size(); ++k)
        if (tree.hasEdge(tree.postOrder()[k]))
            byEdge.push_back(scratch.penalty[k]);
    // {0,1,2,4}: 0 4 | 1 2 penalises the path 1-2: edges 1, 2, 3.
    // {1,2,3,4}: 1 4 | 2 3 penalises the path 2-3: edges 3, 4.
    // {0,1,3,4}: 0 1 | 3 4 pairs 4 with 3: the path 0-1, edges 0, 1.
    // {0,2,3,4}: 0 2 | 3 4 pairs 4 with 3: the path 0-2, edges 0, 2, 3.
    EXPECT_EQ(byEdge, (std::vector<std::int64_t>{2, 2, 2, 3, 1}));
}

TEST(PuzzleStep, EveryWayOfCountingGivesThePenaltiesOfTheTriplesOneByOne)
{
    std::mt19937 generator(17);
    // Across the word sizes of a row, the tables with rows held twice and
    // once, and both orders of reading the table.
    for (int n : {5, 12, 40, 64, 65, QuartetTable::MIRRORED_BELOW - 1, QuartetTable::MIRRORED_BELOW,
                  MEMORY_ORDER_FROM - 1, MEMORY_ORDER_FROM, 130}) {
        QuartetTable table(n);
        int s[4] = {0, 1, 2, 3};
        for (std::int64_t q = 0; q < ncr(n, 4); ++q, nextQuartet(s))
            table.record(s, static_cast<int>(generator() % 3));
        table.mirror();
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            order[static_cast<std::size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), generator);
        PuzzleScratch scratch;
        PuzzleTree tree(order.data());
        for (int p = 4; p < n; ++p) {
            const int x = order[static_cast<std::size_t>(p)];
            // The straightforward count at a few sizes of tree: each triple
            // of the tree's taxa penalises the edges between the two that
            // its quartet with x does not pair with x.
            if (p == 4 || p == n / 2 || p == n - 1) {
                const std::vector<int>& taxa = tree.leafTaxa();
                const std::size_t entries = tree.postOrder().size();
                std::vector<std::int64_t> expected(entries, 0);
                for (std::size_t i = 0; i < taxa.size(); ++i)
                    for (std::size_t j = i + 1; j < taxa.size(); ++j)
                        for (std::size_t k = j + 1; k < taxa.size(); ++k) {
                            int best[4];
                            table.bestOf(x, taxa[i], taxa[j], taxa[k], best);
                            const int* apart = x == best[0] || x == best[1] ? best + 2 : best;
                            // Positions in leaf order, and each entry's run of them.
                            const auto where = [&taxa](int taxon) {
                                return static_cast<int>(std::find(taxa.begin(), taxa.end(), taxon) - taxa.begin());
                            };
                            const int b = where(apart[0]);
                            const int c = where(apart[1]);
                            for (std::size_t v = 0; v < entries; ++v) {
                                const auto in = [&](int at) {
                                    return tree.firstLeaf()[v] <= at && at < tree.endLeaf()[v];
                                };
                                expected[v] += in(b) != in(c) ? 1 : 0;
                            }
                        }
                for (InstructionSet way : instructionSetsOfThisCpu()) {
                    scratch.set = way;
                    edgePenalties(tree, x, table, scratch);
                    for (std::size_t k = 0; k < tree.postOrder().size(); ++k) {
                        const int node = tree.postOrder()[k];
                        if (!tree.hasEdge(node))
                            continue;
                        ASSERT_EQ(scratch.penalty[k], expected[k])
                            << n << " taxa, " << taxa.size() << " leaves, way " << static_cast<int>(way);
                    }
                }
            }
            scratch.set = instructionSetsOfThisCpu().back();
            puzzleStep(tree, x, table, static_cast<int>(generator() % 1000), scratch);
        }
    }
}

TEST(PuzzleStep, StepsInOneGoBuildTheTreeOfStepsOneByOne)
{
    // puzzleSteps keeps the leaves' offsets and taxa from step to step;
    // puzzleStep places them afresh each time.
    std::mt19937 generator(23);
    for (int n : {5, 12, 40, 65, MEMORY_ORDER_FROM - 1, MEMORY_ORDER_FROM}) {
        QuartetTable table(n);
        int s[4] = {0, 1, 2, 3};
        for (std::int64_t q = 0; q < ncr(n, 4); ++q, nextQuartet(s))
            table.record(s, static_cast<int>(generator() % 3));
        table.mirror();
        for (InstructionSet way : instructionSetsOfThisCpu()) {
            std::vector<int> order(static_cast<std::size_t>(n)), draws;
            for (int i = 0; i < n; ++i)
                order[static_cast<std::size_t>(i)] = i;
            std::shuffle(order.begin(), order.end(), generator);
            for (int p = 4; p < n; ++p)
                draws.push_back(static_cast<int>(generator() % 7));
            PuzzleScratch scratch;
            scratch.set = way;
            PuzzleTree oneByOne(order.data());
            for (int p = 4; p < n; ++p)
                puzzleStep(oneByOne, order[static_cast<std::size_t>(p)], table, draws[static_cast<std::size_t>(p - 4)],
                           scratch);
            PuzzleTree inOneGo(order.data());
            puzzleSteps(inOneGo, order.data() + 4, draws.data(), draws.size(), table, scratch);
            EXPECT_EQ(inOneGo.newick(), oneByOne.newick()) << n << " taxa, way " << static_cast<int>(way);
        }
    }
}

TEST(PuzzleStep, ItsScratchHoldsNoMoreThanItCounts)
{
    // In tree order with the sums over the leaf order, and in memory order
    // with the matrix of the tree's pairs.
    for (int n : {60, MEMORY_ORDER_FROM - 1, MEMORY_ORDER_FROM, 130}) {
        const QuartetTable table(n);
        PuzzleScratch s;
        PuzzleTree tree(START);
        for (int x = 4; x < n; ++x)
            puzzleStep(tree, x, table, x, s);
        auto held = [](const auto& v) { return static_cast<unsigned long long>(v.capacity() * sizeof v[0]); };
        const unsigned long long bytes = held(s.triangleAt) + held(s.columnAt) + held(s.leafOf) + held(s.ascending) +
                                         held(s.positionOf) + held(s.pairCount) + held(s.inside) + held(s.pairSum) +
                                         held(s.penalty) + held(s.present) + held(s.prefix) + held(s.ending) +
                                         held(s.starting);
        EXPECT_LE(bytes, PuzzleScratch::bytesFor(n)) << n << " taxa";
    }
}

} // namespace
} // namespace tessaly
