/*
 * Checks the strict reading of whole numbers and the short form of sizes, mostly at values where
 * the answer changes.
 */
#include "common/ReadableSize.h"
#include "common/WholeNumber.h"

#include <gtest/gtest.h>

#include <climits>

namespace tessaly {
namespace {

TEST(WholeNumber, IsDecimalDigitsOnlyWithinTheLargest)
{
    struct Case {
        const char* text;
        unsigned long long largest;
        std::optional<unsigned long long> value;
    };
    // The limit itself is allowed and one more is not. Leading zeros can make a text longer than
    // the limit, so its length cannot decide; 18446744073709551616 is one above what a 64-bit
    // number holds and must not wrap to 0.
    const Case cases[] = {
        {"0", 10, 0},
        {"10", 10, 10},
        {"010", 100, 10},  // leading zeros are no octal prefix
        {"0000000000000000000000000000477", 477, 477},
        {"11", 10, std::nullopt},
        {"0x10", 100, std::nullopt},
        {"", 100, std::nullopt},
        {"+5", 100, std::nullopt},
        {"-5", 100, std::nullopt},
        {" 5", 100, std::nullopt},
        {"5 ", 100, std::nullopt},
        {"1e3", 10000, std::nullopt},
        {"4294967295", UINT_MAX, 4294967295ULL},
        {"4294967296", UINT_MAX, std::nullopt},
        {"18446744073709551615", ULLONG_MAX, ULLONG_MAX},
        {"18446744073709551616", ULLONG_MAX, std::nullopt},
        {"99999999999999999999999999", ULLONG_MAX, std::nullopt},
        {"7", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseWholeNumber(c.text, c.largest), c.value) << "'" << c.text << "'";
        // isWholeNumber() judges the characters and knows no limit: 11 passes here though it is
        // above its largest of 10.
        EXPECT_EQ(isWholeNumber(c.text), std::string(c.text).find_first_not_of("0123456789") == std::string::npos &&
                                             *c.text != '\0')
            << "'" << c.text << "'";
    }
}

TEST(ReadableSize, ThreeDigitsInTheLargestUnitBelow1000)
{
    EXPECT_EQ(readableSize(0), "0 bytes");
    EXPECT_EQ(readableSize(812), "812 bytes");
    EXPECT_EQ(readableSize(3.1e6L), "3.1 MB");
    EXPECT_EQ(readableSize(2.0234e15L), "2.02 PB");
    EXPECT_EQ(readableSize(5.53e19L), "55.3 EB");
    // EB is the last unit, so 4.2e31 / 1e18 stays as 4.2e+13.
    EXPECT_EQ(readableSize(4.2e31L), "4.2e+13 EB");
}

} // namespace
} // namespace tessaly
