#include "Counting.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(Counting, NcrAndFactorialAtTheirEdges)
{
    EXPECT_EQ(ncr(4, 4), 1);
    EXPECT_EQ(ncr(5, 4), 5);
    EXPECT_EQ(ncr(12, 4), 495);
    EXPECT_EQ(ncr(13, 4), 715);
    EXPECT_EQ(ncr(20, 4), 4845);
    EXPECT_EQ(ncr(40, 4), 91390);
    EXPECT_EQ(ncr(3, 4), 0);
    EXPECT_EQ(ncr(477, 4), 2130031575);  // the largest that fits an int

    EXPECT_EQ(factorial(0), 1);
    EXPECT_EQ(factorial(1), 1);
    EXPECT_EQ(factorial(4), 24);
    EXPECT_EQ(factorial(12), 479001600);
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
