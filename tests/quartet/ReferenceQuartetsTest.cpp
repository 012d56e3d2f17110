#include "tests/support/RandomAlignment.h"
#include "tessaly/quartet/QuartetTableFill.h"
#include "tessaly/quartet/ReferenceQuartets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tessaly {
namespace {

TEST(ReferenceQuartets, TopologiesFromThePathsOfTheTree)
{
    // In the data set's order c, a, d, b, e, f; the tree pairs a b, c d, e f.
    const std::vector<std::string> names = {"c", "a", "d", "b", "e", "f"};
    const auto quartets = ReferenceQuartets::of(parseNewickTree("((a,b),(c,d),(e,f));", false), names);
    ASSERT_TRUE(quartets);
    struct Case {
        int s[4];
        int topology;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 1},   // c a d b: c d | a b, s0 s2 | s1 s3
        {{0, 2, 4, 5}, 0},   // c d e f: c d | e f
        {{1, 3, 4, 5}, 0},   // a b e f
        {{0, 1, 3, 4}, 2},   // c a b e: c e | a b, s0 s3 | s1 s2
    };
    for (const Case& c : cases)
        EXPECT_EQ(quartets->topology(c.s), c.topology) << c.s[0] << c.s[1] << c.s[2] << c.s[3];
    // A rooted tree gives the same; a node of more than three branches
    // leaves its quartets unresolved.
    const auto rooted = ReferenceQuartets::of(parseNewickTree("(((c,d),(a,b)),(e,f));", false), names);
    const int first[4] = {0, 1, 2, 3};
    EXPECT_EQ(rooted->topology(first), 1);
    const auto star = ReferenceQuartets::of(parseNewickTree("((a,b),c,d,e,f);", false), names);
    const int open[4] = {0, 2, 4, 5};
    EXPECT_EQ(star->topology(open), -1);
    EXPECT_EQ(star->topology(first), 1);
    EXPECT_FALSE(ReferenceQuartets::of(parseNewickTree("((a,b),(c,d),(e,g));", false), names));
}

// The side of every split of the tree, as sets of taxa.
std::vector<std::set<std::string>> clades(const NewickTree& tree)
{
    std::vector<std::set<std::string>> below(tree.nodes.size());
    for (std::size_t node = tree.nodes.size(); node-- > 0;) {
        if (tree.nodes[node].children.empty())
            below[node].insert(tree.nodes[node].name);
        if (node > 0)
            below[static_cast<std::size_t>(tree.nodes[node].parent)].insert(below[node].begin(), below[node].end());
    }
    return below;
}

TEST(ReferenceQuartets, TheFillCountsTheQuartetsThatDifferFromTheTree)
{
    const int n = 9;
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k)
        names.push_back("t" + std::to_string(k));
    const NewickTree tree = parseNewickTree("((((t0,t1),t2),(t3,t4)),((t5,t6),(t7,t8)));", false);
    const auto quartets = ReferenceQuartets::of(tree, names);
    const auto sets = clades(tree);
    // The pairing a b | c d is the tree's when a clade holds a and b but not
    // c or d, or c and d but not a or b.
    auto pairs = [&](int a, int b, int c, int d) {
        for (const auto& clade : sets) {
            auto in = [&](int x) { return clade.count(names[static_cast<std::size_t>(x)]) > 0; };
            if ((in(a) && in(b) && !in(c) && !in(d)) || (in(c) && in(d) && !in(a) && !in(b)))
                return true;
        }
        return false;
    };
    for (const unsigned seed : {1u, 2u, 3u}) {
        const auto sequence = test::randomAlignment(n, 25, seed, "ACGT", 0.5);
        std::uint64_t expected = 0;
        WorkerPool one(1);
        const QuartetTableFill fill = fillQuartetTable(sequence, one, &*quartets);
        for (int s3 = 3; s3 < n; ++s3)
            for (int s2 = 2; s2 < s3; ++s2)
                for (int s1 = 1; s1 < s2; ++s1)
                    for (int s0 = 0; s0 < s1; ++s0) {
                        int best[4];
                        fill.table.bestOf(s0, s1, s2, s3, best);
                        expected += pairs(best[0], best[1], best[2], best[3]) ? 0 : 1;
                    }
        ASSERT_TRUE(fill.errors);
        EXPECT_EQ(fill.errors->quartets, expected) << "seed " << seed;
        EXPECT_LE(fill.errors->tied, fill.tied);
        WorkerPool many(3);
        const QuartetTableFill again = fillQuartetTable(sequence, many, &*quartets);
        EXPECT_EQ(again.errors->quartets, fill.errors->quartets);
        EXPECT_EQ(again.errors->tied, fill.errors->tied);
    }
    // Equal sequences tie every quartet: each one that is not the tree's
    // (the first topology kept) is a tie.
    WorkerPool pool(2);
    const QuartetTableFill tied = fillQuartetTable(std::vector<std::string>(n, "ACGTACGT"), pool, &*quartets);
    EXPECT_GT(tied.errors->quartets, 0u);
    EXPECT_EQ(tied.errors->tied, tied.errors->quartets);
    EXPECT_FALSE(fillQuartetTable(std::vector<std::string>(n, "ACGT"), pool).errors);
}

} // namespace
} // namespace tessaly
