#include "tessaly/quartet/Counting.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

TEST(Counting, NcrAtItsEdges)
{
    EXPECT_EQ(ncr(4, 4), 1);
    EXPECT_EQ(ncr(5, 4), 5);
    EXPECT_EQ(ncr(12, 4), 495);
    EXPECT_EQ(ncr(40, 4), 91390);
    EXPECT_EQ(ncr(3, 4), 0);
    EXPECT_EQ(ncr(477, 4), 2130031575);
    EXPECT_EQ(ncr(477, 2), 113526);
}

TEST(Counting, NextQuartetGoesInColexicographicOrder)
{
    const char* const expected[] = {"0123", "0124", "0134", "0234", "1234", "0125", "0135", "0235",
                                    "1235", "0145", "0245", "1245", "0345", "1345", "2345"};
    int s[4] = {0, 1, 2, 3};
    for (const char* quartet : expected) {
        const std::string text{char('0' + s[0]), char('0' + s[1]), char('0' + s[2]), char('0' + s[3])};
        EXPECT_EQ(text, quartet);
        nextQuartet(s);
    }
}

TEST(Counting, ExhaustiveTreeCountIsExactBeyondSixtyFourBits)
{
    EXPECT_EQ(exhaustiveTreeCount(4), "1");
    EXPECT_EQ(exhaustiveTreeCount(6), "30");
    EXPECT_EQ(exhaustiveTreeCount(8), "1680");
    EXPECT_EQ(exhaustiveTreeCount(14), "3632428800");                  // past 2^31
    EXPECT_EQ(exhaustiveTreeCount(25), "646300418472124416000000");    // past 2^64
    EXPECT_EQ(exhaustiveTreeCount(30), "11052202492174627443179520000000");
    // 477! / 24 has 1071 digits; the count must still be a plain decimal.
    const std::string large = exhaustiveTreeCount(477);
    EXPECT_EQ(large.size(), 1071u);
    EXPECT_EQ(large.find_first_not_of("0123456789"), std::string::npos);
}

} // namespace
} // namespace tessaly
