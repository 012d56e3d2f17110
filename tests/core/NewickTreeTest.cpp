#include "NewickTree.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(startTree().tostring(true), "((0:1,1:1):1,(2:1,3:1))");
    EXPECT_EQ(tree.edgeCount, 5);
    EXPECT_EQ(tree.leaves, (std::vector<int>{5, 2, 7, 0}));
}

TEST(NewickTree, CopiesShareNothing)
{
    NewickTree source = startTree();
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
    single.weights = {3, 7, 2, 5, 9};
    single.linkWithDraw(4, 12345);
    EXPECT_EQ(single.tostring(true), "(((0:3,1:7):2,4:1):1,(2:5,3:9))");

    NewickTree sibling = startTree();
    sibling.weights = {3, 7, 2, 5, 9};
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
    tree.link(4);
    const int after = std::rand();
    std::srand(77);
    std::rand();
    EXPECT_EQ(std::rand(), after);
}

} // namespace
} // namespace tessaly
