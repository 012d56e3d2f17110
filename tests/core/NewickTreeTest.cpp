/*
 * Tests the tree that keeps its form as a text of parentheses, n and colon marks, with the taxa
 * and the edge weights in separate lists. Edges are numbered by their colons from left to right,
 * and the expected weights rely on that order. Tests grow trees by linking a taxon into an edge,
 * raise weights along paths and compare the printed text. The last test holds findPath against a
 * slower, more literal walk on random trees.
 */
#include "NewickTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

namespace tessaly {
namespace {

NewickTree startTree() { return NewickTree(0, 1, 2, 3); }

TEST(NewickTree, StartTreeTextKeepsTheGivenOrder)
{
    const int q[] = {5, 2, 7, 0};
    NewickTree tree(q);
    EXPECT_EQ(tree.tostring(false), "((5,2),(7,0))");
    // The right-hand clade has no weight because the two children of the root share one edge. That
    // gives five edges: leaf 0, leaf 1, the inner edge, leaf 2, leaf 3.
    EXPECT_EQ(startTree().tostring(true), "((0:1,1:1):1,(2:1,3:1))");
    EXPECT_EQ(tree.edgeCount, 5);
    EXPECT_EQ(tree.leaves, (std::vector<int>{5, 2, 7, 0}));
}

TEST(NewickTree, CopiesShareNothing)
{
    NewickTree source = startTree();
    // The target starts with other taxa, so the assignment has to replace all it held. Afterwards
    // each tree is changed once and the other must not follow.
    NewickTree copy(9, 8, 7, 6);
    copy = source;
    copy.linkWithDraw(4, 1);
    EXPECT_EQ(source.tostring(true), "((0:1,1:1):1,(2:1,3:1))");
    source.findPath(0, 2);
    EXPECT_EQ(copy.tostring(true), "((0:1,(1:1,4:1):1):1,(2:1,3:1))");
}

TEST(NewickTree, StreamAndPrintForms)
{
    NewickTree tree = startTree();
    tree.weights[2] = 12;
    std::ostringstream out;
    out << tree;
    EXPECT_EQ(out.str(), "((0:1,1:1):12,(2:1,3:1))");
    // A static switch shared by all trees, so it is set back before anything else prints. print()
    // leaves the weights out even when it is on.
    NewickTree::printWeights = false;
    out.str("");
    out << tree;
    NewickTree::printWeights = true;
    EXPECT_EQ(out.str(), "((0,1),(2,3))");

    testing::internal::CaptureStdout();
    tree.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "((0,1),(2,3));\n");
}

TEST(NewickTree, FindPathRaisesExactlyThePathBetweenTwoLeaves)
{
    struct Case {
        bool grown;  // after taxon 4 went onto the edge of leaf 1
        int a, b;
        std::vector<int> weights;
    };
    // On the start tree the path 0-2 crosses edges 0, 2 and 3, hence 2 1 2 2 1. Once grown, the
    // edges are leaf 0, leaf 1, leaf 4, clade (1,4), clade (0,(1,4)), leaf 2, leaf 3, so the path
    // 1-3 raises edges 1, 3, 4 and 6.
    const Case cases[] = {
        {false, 0, 2, {2, 1, 2, 2, 1}},
        {false, 0, 1, {2, 2, 1, 1, 1}},
        {false, 1, 3, {1, 2, 2, 1, 2}},
        {true, 0, 2, {2, 1, 1, 1, 2, 2, 1}},
        {true, 1, 3, {1, 2, 1, 2, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        NewickTree tree = startTree();
        if (c.grown) {
            tree.linkWithDraw(4, 1);
            // Asserted first because the expected weights mean nothing under another numbering of
            // the edges.
            ASSERT_EQ(tree.shape, "((n:,(n:,n:):):,(n:,n:))");
            ASSERT_EQ(tree.leaves, (std::vector<int>{0, 1, 4, 2, 3}));
        }
        EXPECT_TRUE(tree.findPath(c.a, c.b));
        EXPECT_EQ(tree.weights, c.weights) << c.a << "-" << c.b;
    }
}

TEST(NewickTree, LinkSplitsTheChosenEdge)
{
    struct Case {
        int chosen;
        const char* text;
        std::vector<int> leaves;
    };
    const Case cases[] = {
        {1, "((0,(1,4)),(2,3))", {0, 1, 4, 2, 3}},
        {2, "(((0,1),4),(2,3))", {0, 1, 4, 2, 3}},
        {0, "(((0,4),1),(2,3))", {0, 4, 1, 2, 3}},
        {4, "((0,1),(2,(3,4)))", {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        NewickTree tree = startTree();
        tree.linkWithDraw(4, c.chosen);  // all weights equal: the draw is the edge
        EXPECT_EQ(tree.tostring(false), c.text);
        EXPECT_EQ(tree.leaves, c.leaves);
        EXPECT_EQ(tree.edgeCount, 7);
        // The start shape has 18 characters. A link adds one opening parenthesis, a comma with a
        // leaf and its colon, and a closing parenthesis with its colon: 6 more, and two more
        // edges.
        EXPECT_EQ(tree.shape.size(), 24u);
        EXPECT_EQ(std::count(tree.shape.begin(), tree.shape.end(), ':'), 7);
    }
}

TEST(NewickTree, LinkChoosesAmongTheLeastWeightedEdges)
{
    NewickTree tree = startTree();
    tree.weights = {3, 1, 2, 1, 1};
    tree.linkWithDraw(4, 5);  // candidates 1, 3, 4: 5 mod 3 picks edge 4
    EXPECT_EQ(tree.tostring(true), "((0:3,1:1):2,(2:1,(3:1,4:1):1))");

    NewickTree single = startTree();
    // The least weight, 2, occurs once, so any draw lands on edge 2. The old weight stays on the
    // part below the new node; the new leaf's edge and the part above start at 1.
    single.weights = {3, 7, 2, 5, 9};
    single.linkWithDraw(4, 12345);
    EXPECT_EQ(single.tostring(true), "(((0:3,1:7):2,4:1):1,(2:5,3:9))");

    NewickTree sibling = startTree();
    sibling.weights = {3, 7, 2, 5, 9};
    // This form ignores the weights and puts 4 in front of leaf 1. The old weight 7 goes to the
    // new clade's edge, and leaf 1 starts again at 1.
    sibling.link(1, 4);
    EXPECT_EQ(sibling.tostring(true), "((0:3,(4:1,1:1):7):2,(2:5,3:9))");

    sibling.resetWeights();
    EXPECT_EQ(sibling.tostring(true), "((0:1,(4:1,1:1):1):1,(2:1,3:1))");
}

TEST(NewickTree, LinkDrawsExactlyOneValueFromRand)
{
    NewickTree tree = startTree();
    tree.weights = {3, 7, 2, 5, 9};  // one candidate: the draw does not matter
    std::srand(77);
    // One value must be used up even with a single candidate, so that later draws do not depend on
    // the weights. If link drew none or two, the next rand() would differ from the second value of
    // seed 77.
    tree.link(4);
    const int after = std::rand();
    std::srand(77);
    std::rand();
    EXPECT_EQ(std::rand(), after);
}

} // namespace
} // namespace tessaly

namespace tessaly {
namespace {

// The path penalty as first described: pair the parentheses, find the
// innermost clade enclosing both leaves, and walk it. The one-pass
// findPath is held against it.
std::vector<int> straightforwardPath(const NewickTree& tree, int a, int b)
{
    std::vector<int> weights = tree.weights;
    // Finds the text position of a taxon's leaf mark by counting n marks up to its index in
    // leaves. The loop has no end test, so the taxon must be in the tree.
    auto leafMark = [&](int taxon) {
        int index = static_cast<int>(std::find(tree.leaves.begin(), tree.leaves.end(), taxon) - tree.leaves.begin());
        int seen = 0;
        for (std::size_t position = 1;; ++position)
            if (tree.shape[position] == 'n' && seen++ == index)
                return position;
    };
    const std::size_t pa = leafMark(a);
    const std::size_t pb = leafMark(b);
    // Clades are numbered by their opening parentheses. The stack holds the numbers of those still
    // open, so a closing one is entered for its own clade.
    std::vector<std::size_t> open, close, stack;
    for (std::size_t position = 0; position < tree.shape.size(); ++position) {
        if (tree.shape[position] == '(') {
            stack.push_back(open.size());
            open.push_back(position);
            close.push_back(0);
        } else if (tree.shape[position] == ')') {
            close[stack.back()] = position;
            stack.pop_back();
        }
    }
    // Clade 0 is the whole tree. Of nested clades the inner one opens later, so the last match in
    // this loop is the innermost one holding both leaves.
    std::size_t common = 0;
    for (std::size_t clade = 0; clade < open.size(); ++clade)
        if (open[clade] < std::min(pa, pb) && close[clade] > std::max(pa, pb))
            common = clade;
    // The marks before the clade give the numbers of its first edge and first leaf. A leaf or
    // clade comes before its own colon, so weights[edge] belongs to it until that colon is passed.
    auto edge = static_cast<std::size_t>(std::count(tree.shape.begin(), tree.shape.begin() + open[common], ':'));
    auto leaf = static_cast<std::size_t>(std::count(tree.shape.begin(), tree.shape.begin() + open[common], 'n'));
    for (std::size_t position = open[common] + 1; position < close[common]; ++position) {
        const char mark = tree.shape[position];
        if (mark == 'n') {
            if (tree.leaves[leaf] == a || tree.leaves[leaf] == b)
                weights[edge] += 1;
            ++leaf;
        } else if (mark == ':') {
            ++edge;
        } else if (mark == ')') {
            std::size_t clade = 0;
            while (close[clade] != position)
                ++clade;
            // Inside the innermost common clade no smaller clade holds both leaves, so one that
            // holds either lies on the path.
            bool holds = (open[clade] < pa && pa < position) || (open[clade] < pb && pb < position);
            // The root's second child has no colon after it. Its edge is the one already counted
            // for the first child.
            if (holds && tree.shape[position + 1] == ':')
                weights[edge] += 1;
        }
    }
    return weights;
}

TEST(NewickTree, OnePassFindPathEqualsTheCladeWalkOnRandomTrees)
{
    // A fixed seed used without a library distribution, so a failing tree comes back on each run
    // and platform.
    std::mt19937 generator(8);
    for (int trial = 0; trial < 60; ++trial) {
        NewickTree tree(0, 1, 2, 3);
        const int taxa = 5 + trial % 20;
        for (int x = 4; x < taxa; ++x) {
            // Weights of 1 to 3 vary the number of candidate edges, and so the tree shapes, and
            // leave uneven weights for findPath to add to.
            for (int& weight : tree.weights)
                weight = 1 + static_cast<int>(generator() % 3);
            tree.linkWithDraw(x, static_cast<int>(generator() % 1000));
        }
        for (int a = 0; a < taxa; ++a)
            for (int b = 0; b < taxa; ++b) {
                if (a == b)
                    continue;
                std::vector<int> expected = straightforwardPath(tree, a, b);
                NewickTree copy = tree;
                copy.findPath(a, b);
                ASSERT_EQ(copy.weights, expected) << tree.tostring(true) << " path " << a << "-" << b;
            }
    }
}

} // namespace
} // namespace tessaly
