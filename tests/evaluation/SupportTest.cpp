#include "tessaly/evaluation/Support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tessaly {
namespace {

std::vector<std::string> taxonNames(int taxa)
{
    std::vector<std::string> names;
    for (int k = 1; k <= taxa; ++k)
        names.push_back("t" + std::to_string(k));
    return names;
}

SupportTree supportOf(const std::string& outtree, int taxa, long double trees)
{
    std::ostringstream out;
    ConsenseTree consensus;
    relabelTree(outtree, out, taxonNames(taxa), &consensus.clades);
    consensus.line = out.str() + ";\n";
    return supportTree(consensus, taxa, trees);
}

// consense 3.697 on 100 puzzled trees of 12 taxa (data set 10 of the demo
// with seed 1). Its outfile lists the sets of the consensus tree and how
// many of the 100 trees hold each: 100, 99, 99, 98, 97, 95, 95, 87, 84.
TEST(SupportTree, LabelsEveryInnerBranchWithTheShareOfTreesConsenseCounted)
{
    const std::string outtree =
        "(3:100.0,(((((8:100.0,(7:100.0,6:100.0):98.0):84.0,((9:100.0,10:100.0):97.0,11:100.0):100.0):99.0,\n"
        "(2:100.0,(1:100.0,0:100.0):99.0):95.0):95.0,5:100.0):87.0,4:100.0):100.0);\n";
    const SupportTree support = supportOf(outtree, 12, 100);
    // The clade of all but t4 is t4's own branch, no split.
    EXPECT_EQ(support.line, "(t4,(((((t9,(t8,t7)98)84,((t10,t11)97,t12)100)99,(t3,(t2,t1)99)95)95,t6)87,t5));\n");
    EXPECT_EQ(support.splits, 9);
    EXPECT_DOUBLE_EQ(support.meanSupport, (100 + 99 + 99 + 98 + 97 + 95 + 95 + 87 + 84) / 9.0);

    // Of 1,000 trees, the same counts are tenths of a percent.
    EXPECT_EQ(supportOf("(0:1000.0,(1:1000.0,(2:1000.0,3:1000.0):587.0):1000.0,4:1000.0);", 5, 1000).line,
              "(t1,(t2,(t3,t4)58.7)100,t5);\n");
}

TEST(SupportTree, CountsTheSplitBesideARootOfTwoChildrenOnceAndLeavesAStarBare)
{
    struct Case {
        const char* outtree;
        int taxa;
        const char* line;
        int splits;
        double mean;
    };
    const Case cases[] = {
        {"((0:4.0,1:4.0):3.0,(2:4.0,3:4.0):3.0);", 4, "((t1,t2)75,(t3,t4)75);\n", 1, 75},
        {"((0:4.0,1:4.0):2.0,(2:4.0,(3:4.0,4:4.0):1.0):2.0);", 5, "((t1,t2)50,(t3,(t4,t5)25)50);\n", 2, 37.5},
        {"(0:4.0,1:4.0,2:4.0,3:4.0);", 4, "(t1,t2,t3,t4);\n", 0, 0},
        {"(0,(1,2),3);", 4, "(t1,(t2,t3),t4);\n", 0, 0},  // no counts: nothing to label
    };
    for (const Case& c : cases) {
        const SupportTree support = supportOf(c.outtree, c.taxa, 4);
        EXPECT_EQ(support.line, c.line) << c.outtree;
        EXPECT_EQ(support.splits, c.splits) << c.outtree;
        EXPECT_DOUBLE_EQ(support.meanSupport, c.mean) << c.outtree;
    }
}

} // namespace
} // namespace tessaly
