#include "simulate/ModelTree.h"

#include "tests/simulate/CaterpillarModel.h"
#include "tests/simulate/TreePaths.h"
#include "common/Errors.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace tessaly::simulate {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One accepted text with what the parsed tree must show.
struct GoodTree {
    const char* what;
    std::string text;
    std::vector<std::string> taxa;  // in text order
    // Counts the root too: (t1,t2,(t3,t4)) has 2, the root and one clade.
    std::size_t innerNodes;
    double totalLength;  // of all branches below the root
};

class GoodTreeTest : public ::testing::TestWithParam<GoodTree> {};

// Besides the values in the table, checks the node order that code walking the tree can rely on:
// the root is node 0 with parent -1, and a parent stands before its children.
TEST_P(GoodTreeTest, ReadsTaxaStructureAndLengths)
{
    const GoodTree& good = GetParam();
    const ModelTree tree = parseModelTree(good.text, "model.nwk");
    EXPECT_THAT(tree.taxonNames(), ElementsAreArray(good.taxa));
    // Every node is either a leaf or an inner node, so the difference counts the inner ones
    // without looking at their children.
    EXPECT_EQ(tree.nodes.size() - tree.leaves.size(), good.innerNodes);
    double total = 0;
    // Starts after the root, whose own length is no branch of the tree.
    for (std::size_t node = 1; node < tree.nodes.size(); ++node) {
        EXPECT_LT(tree.nodes[node].parent, static_cast<int>(node)) << "parents come first";
        total += tree.nodes[node].length;
    }
    // The lengths are decimal fractions added in binary, so the sum may be off by rounding.
    EXPECT_NEAR(total, good.totalLength, 1e-12);
    EXPECT_EQ(tree.nodes[0].parent, -1);
}

// The nested case adds up to 0.1 + 0.1 + 0 + 0.5 + 0.02 + 0.3 + 1 = 2.02. In the case with inner
// labels the root length 7 is left out and six branches of length 1 remain. Cases are named by
// index because the descriptions hold blanks, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Newick, GoodTreeTest,
    ::testing::Values(
        GoodTree{"unrooted", "(t1:0.1,t2:0.2,(t3:0.3,t4:0.4):0.5);", {"t1", "t2", "t3", "t4"}, 2, 1.5},
        GoodTree{"rooted", "((t1:0.1,t2:0.2):0.05,(t3:0.3,t4:0.4):0.05);", {"t1", "t2", "t3", "t4"}, 3, 1.1},
        GoodTree{"star", "(a:1,b:1,c:1,d:1,e:1);", {"a", "b", "c", "d", "e"}, 1, 5},
        GoodTree{"nested with blanks, tabs, CR/LF and newlines",
                 " (\r\n t1 : 0.1 ,\n\t(t2:1e-1, (t3:0,t4:.5) :2E-2)\n:0.3, t5:1);\r\n",
                 {"t1", "t2", "t3", "t4", "t5"}, 3, 2.02},
        GoodTree{"inner labels and a root length are ignored", "((a:1,b:1)95:1,(c:1,d:1)x:1)root:7;",
                 {"a", "b", "c", "d"}, 3, 6},
        GoodTree{"zero lengths", "(a:0,b:0,(c:0,d:0):0);", {"a", "b", "c", "d"}, 2, 0},
        GoodTree{"names with other characters", "(t-1:1,A.b_c:1,x/y:1,\xc3\xbc:1);",
                 {"t-1", "A.b_c", "x/y", "\xc3\xbc"}, 1, 4}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// One refused text with its complete message, including the position where there is one.
struct BadTree {
    std::string text;
    std::string message;  // after "model.nwk: "
};

class BadTreeTest : public ::testing::TestWithParam<BadTree> {};

TEST_P(BadTreeTest, IsRefusedWithItsMessage)
{
    const BadTree& bad = GetParam();
    try {
        parseModelTree(bad.text, "model.nwk");
        // Reached only when the parser returns, so a text accepted by mistake is reported with its
        // content.
        FAIL() << "accepted: " << bad.text;
    } catch (const ModelTreeError& error) {
        EXPECT_EQ(error.what(), "model.nwk: " + bad.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Newick, BadTreeTest,
    ::testing::Values(
        BadTree{"", "no tree in the file"},
        BadTree{" \n\t\n", "no tree in the file"},
        BadTree{"(a:1,b:1,(c:1,d:1):1;", "1 '(' not closed before ';' (line 1, column 21)"},
        BadTree{"(a:1,b:1,(c:1,d:1", "the text ends with 2 '(' not closed (line 1, column 18)"},
        BadTree{"(a:1,b:1,c:1,d:1));", "')' without a matching '(' (line 1, column 18)"},
        BadTree{"(a:1,b:1,c:1,d:1)\n", "missing ';' at the end of the tree (line 2, column 1)"},
        BadTree{"(a:1,b:1,c:1,d:1);x", "'x' after the ';' that ends the tree (line 1, column 19)"},
        BadTree{"(a:1,b:1,c:1,d:1);\n(a:1,b:1,c:1,d:1);", "'(' after the ';' that ends the tree (line 2, column 1)"},
        BadTree{"(a:1,b:1,c:1,d:1)(e:1);", "'(' where ',' or ')' was expected (line 1, column 18)"},
        BadTree{"a:1,b:1,c:1,d:1;", "',' outside the parentheses (line 1, column 4)"},
        BadTree{"(a:1,b:1,c:1);", "at least 4 taxa are needed, the tree has 3"},
        BadTree{"a;", "at least 4 taxa are needed, the tree has 1"},
        BadTree{"(a:1,b:1,c:1,a:1,b:2,a:1,e:1);", "duplicate taxon names: a, b"},
        BadTree{"(a b:1,c:1,d:1,e:1);", "'b' follows 'a': a taxon name cannot hold white space (line 1, column 4)"},
        BadTree{"(a:1,b:1,c:1,d:1 e);", "'e' after a branch length (line 1, column 18)"},
        BadTree{"('a':1,b:1,c:1,d:1);",
                "quoted names are not accepted: a taxon name cannot hold quotes (line 1, column 2)"},
        BadTree{"(a\"x:1,b:1,c:1,d:1);",
                "quoted names are not accepted: a taxon name cannot hold quotes (line 1, column 3)"},
        BadTree{"(a[&R]:1,b:1,c:1,d:1);", "comments in brackets are not accepted (line 1, column 3)"},
        BadTree{"(a]:1,b:1,c:1,d:1);", "']' without a matching '[' (line 1, column 3)"},
        BadTree{"(a:1,b:1,c:1,d\x01:1);", "control character (code 1) (line 1, column 15)"},
        BadTree{"(a:1,\n b:1,\n c,\n d:1);", "missing branch length after 'c' (line 3, column 2)"},
        BadTree{"(a:1,b:1,(c:1,d:1),e:1);", "missing branch length after ')' (line 1, column 18)"},
        BadTree{"(a:-0.1,b:1,c:1,d:1);", "negative branch length '-0.1' (line 1, column 4)"},
        BadTree{"(a:x,b:1,c:1,d:1);", "'x' is not a branch length (line 1, column 4)"},
        BadTree{"(a:0.1.2,b:1,c:1,d:1);", "'0.1.2' is not a branch length (line 1, column 4)"},
        BadTree{"(a:1e999,b:1,c:1,d:1);", "'1e999' is not a branch length (line 1, column 4)"},
        BadTree{"(a:inf,b:1,c:1,d:1);", "'inf' is not a branch length (line 1, column 4)"},
        BadTree{"(a:1:2,b:1,c:1,d:1);", "a second branch length (line 1, column 5)"},
        BadTree{"(a:,b:1,c:1,d:1);", "':' is followed by ',' instead of a branch length (line 1, column 4)"},
        BadTree{"(,a:1,b:1,c:1);", "a leaf without a taxon name before ',' (line 1, column 2)"},
        BadTree{"(a:1,b:1,c:1,);", "a leaf without a taxon name before ')' (line 1, column 14)"},
        BadTree{"(a:1,:1,c:1,d:1);", "':' where a taxon name or '(' was expected (line 1, column 6)"},
        BadTree{"((a:1):1,b:1,c:1,d:1);", "a clade with only one member (line 1, column 6)"},
        BadTree{"\xEF\xBB\xBF(a:1,b:1,c:1,d:1);",
                "a UTF-8 byte order mark at its start, which is no part of Newick: save the file without it (line 1, "
                "column 1)"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A parser that called itself for each parenthesis would need a stack frame per level and could
// overflow the stack at this depth.
TEST(ModelTree, DeepTreesAreReadWithoutRecursion)
{
    // 200000 taxa nest 199999 parentheses deep.
    constexpr int TAXA = 200000;
    const ModelTree tree = parseModelTree(caterpillarModel(TAXA), "deep.nwk");
    ASSERT_EQ(tree.leaves.size(), static_cast<std::size_t>(TAXA));
    // Leaves come in text order, so the last one is the innermost taxon; finding it shows that the
    // text was read to its end.
    EXPECT_EQ(tree.nodes[tree.leaves.back()].name, "t200000");
}

// The names have 19, 20, 1 and 26 letters. The one with 19 must not be listed and the one with 20
// must, which fixes the limit on both sides.
TEST(ModelTree, NamesOfTwentyOrMoreCharactersAreFoundForTheWarning)
{
    const ModelTree tree = parseModelTree(
        "(abcdefghijklmnopqrs:1,abcdefghijklmnopqrst:1,c:1,abcdefghijklmnopqrstuvwxyz:1);", "long.nwk");
    EXPECT_THAT(namesTooLongForTreedist(tree),
                ElementsAre("abcdefghijklmnopqrst", "abcdefghijklmnopqrstuvwxyz"));
}

TEST(ModelTree, LongestLeafPathIsTheLargestDistanceBetweenTwoTaxa)
{
    // The shapes put the longest path in different places. In the last tree it runs between a and
    // b, 1 + 1.5 = 2.5, and does not pass the root; the longest through the root is 1.5 + 0.1 +
    // 0.3 = 1.9.
    const std::pair<const char*, const char*> trees[] = {
        {"caterpillar", "(t1:0.3,(t2:0.1,(t3:0.7,(t4:0.2,t5:0.4):0.05):0.6):0.2);"},
        {"balanced", "(((a:0.1,b:0.2):0.3,(c:0.3,d:0.1):0.1):0.25,((e:0.5,f:0.1):0.2,(g:0.1,h:0.15):0.4):0.25);"},
        {"star", "(a:1,b:0.5,c:2,d:0.25,e:1.5);"},
        {"zero lengths and a root length", "((a:0.4,b:0):0.3,(c:0,d:0.1):0,e:0.2)root:9;"},
        {"longest path below the root", "((a:1,b:1.5):0.1,c:0.2,d:0.3);"},
    };
    for (const auto& [what, text] : trees) {
        SCOPED_TRACE(what);
        const ModelTree tree = parseModelTree(text, "model.nwk");
        // Slow but simple reference: the largest path length over all pairs of leaves, starting
        // from 0.
        double brute = 0;
        for (int a : tree.leaves)
            for (int b : tree.leaves)
                brute = std::max(brute, pathLength(tree, a, b));
        // The two ways may add the same lengths in a different order, so a difference in the last
        // places is allowed.
        EXPECT_DOUBLE_EQ(longestLeafPath(tree), brute);
    }
    // With zero branches the result must be exactly 0; the root length of 5 must not enter it.
    EXPECT_EQ(longestLeafPath(parseModelTree("(a:0,b:0,(c:0,d:0):0):5;", "zero.nwk")), 0.0);
}

// The message begins with the path as it was given and ends with the system's reason.
TEST(ModelTree, FileThatCannotBeOpenedIsNamed)
{
    test::TempFolder folder;
    const std::string missing = (folder / "missing.nwk").string();
    try {
        readModelTree(missing);
        FAIL();
    } catch (const ModelTreeError& error) {
        EXPECT_EQ(error.what(), missing + ": cannot open: No such file or directory");
    }
}

// Reads the example files from the source tree, so a change to one of them that renames or
// reorders its taxa fails here.
TEST(ModelTree, ExampleModelsHoldTwelveTaxaT1ToT12)
{
    std::vector<std::string> names(12);
    // The order matters as well: the names are compared as a list, with t10 to t12 after t9 and
    // not after t1.
    for (int taxon = 0; taxon < 12; ++taxon)
        names[taxon] = "t" + std::to_string(taxon + 1);
    for (const char* model : {"AA", "AB", "BB", "CC", "CD", "DD"}) {
        const ModelTree tree =
            readModelTree(std::string(TESSALY_SOURCE_DIR) + "/examples/models/" + model + ".nwk");
        EXPECT_EQ(tree.taxonNames(), names) << model;
    }
}

} // namespace
} // namespace tessaly::simulate
