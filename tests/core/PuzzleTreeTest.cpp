#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/PuzzleTree.h"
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
            for (int node : tree.postOrder())
                zero += tree.hasEdge(node) && scratch.penalty[static_cast<std::size_t>(node)] == 0 ? 1 : 0;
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
    PuzzleScratch scratch;
    const PuzzleTree tree(START);
    edgePenalties(tree, 4, table, scratch);
    std::vector<std::int64_t> byEdge;
    for (int node : tree.postOrder())
        if (tree.hasEdge(node))
            byEdge.push_back(scratch.penalty[static_cast<std::size_t>(node)]);
    // {0,1,2,4}: 0 4 | 1 2 penalises the path 1-2: edges 1, 2, 3.
    // {1,2,3,4}: 1 4 | 2 3 penalises the path 2-3: edges 3, 4.
    // {0,1,3,4}: 0 1 | 3 4 pairs 4 with 3: the path 0-1, edges 0, 1.
    // {0,2,3,4}: 0 2 | 3 4 pairs 4 with 3: the path 0-2, edges 0, 2, 3.
    EXPECT_EQ(byEdge, (std::vector<std::int64_t>{2, 2, 2, 3, 1}));
}

} // namespace
} // namespace tessaly
