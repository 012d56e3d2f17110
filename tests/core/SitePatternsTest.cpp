#include "SitePatterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

// Numbering the states by first appearance gives the patterns 1111, 1112, 1121 and so on to 1234,
// and the class is the place in that list. AaAa reads as 1212, the seventh.
TEST(FindClass, EveryPatternHasItsClass)
{
    struct Case {
        const char* column;
        int expected;
    };
    const Case cases[] = {
        {"AAAA", 1},  {"AAAC", 2},  {"AACA", 3},  {"AACC", 4},  {"AACG", 5},
        {"ACAA", 6},  {"ACAC", 7},  {"ACAG", 8},  {"ACCA", 9},  {"ACCC", 10},
        {"ACCG", 11}, {"ACGA", 12}, {"ACGC", 13}, {"ACGG", 14}, {"ACGT", 15},
        // only equality counts: odd bytes and case are states of their own
        {"NN?N", 3},  {"AaAa", 7},  {"ACCA", 9},  {"xyzw", 15}, {"....", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findClass(c.column[0], c.column[1], c.column[2], c.column[3]), c.expected) << c.column;
}

TEST(ComputeProbabilities, SkipsGapColumnsAndFollowsTheTaxonOrder)
{
    const std::vector<std::string> sequence{"AACG", "AACT", "AGC-", "ATCT"};
    long double p[NUM_CLASSES];

    EXPECT_EQ(computeProbabilities(p, sequence, 0, 1, 2, 3), 3);
    for (int k = 0; k < NUM_CLASSES; ++k) {
        long double expected = k == 0 ? 2.0L / 3 : k == 4 ? 1.0L / 3 : 0;
        EXPECT_NEAR(static_cast<double>(p[k]), static_cast<double>(expected), 1e-18) << k;
    }

    computeProbabilities(p, sequence, 0, 2, 1, 3);
    EXPECT_NEAR(static_cast<double>(p[0]), 2.0 / 3, 1e-18);
    EXPECT_NEAR(static_cast<double>(p[7]), 1.0 / 3, 1e-18);
    EXPECT_EQ(p[4], 0);
}

TEST(ComputeProbabilities, GapInLastSequenceSkipsTheColumnAndNoColumnGivesNaN)
{
    const std::vector<std::string> sequence{"AC", "AC", "AC", "A-"};
    long double p[NUM_CLASSES];
    EXPECT_EQ(computeProbabilities(p, sequence, 0, 1, 2, 3), 1);
    EXPECT_EQ(p[0], 1);

    const std::vector<std::string> gaps{"-A", "A-", "AA", "AA"};
    EXPECT_EQ(computeProbabilities(p, gaps, 0, 1, 2, 3), 0);
    for (long double value : p)
        EXPECT_TRUE(value != value);
}

} // namespace
} // namespace tessaly
