#include "tests/support/RandomAlignment.h"
#include "tessaly/quartet/ClassCounts.h"
#include "tessaly/quartet/ColumnMasks.h"
#include "tessaly/quartet/SitePatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {
namespace {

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

std::vector<std::int64_t> counted(const std::vector<std::string>& sequence, const std::vector<int>& order,
                                  std::int64_t& columns)
{
    WorkerPool pool(2);
    const ColumnMasks masks(sequence, pool);
    std::vector<std::int64_t> counts(NUM_CLASSES);
    columns = masks.countClasses(order[0], order[1], order[2], order[3], counts.data());
    return counts;
}

TEST(ColumnMasks, SkipColumnsWithAGapAndFollowTheTaxonOrder)
{
    const std::vector<std::string> sequence{"AACG", "AACT", "AGC-", "ATCT"};
    std::int64_t columns = 0;
    std::vector<std::int64_t> expected(NUM_CLASSES, 0);
    expected[0] = 2;  // columns 1 and 3: 1111
    expected[4] = 1;  // column 2: 1123
    EXPECT_EQ(counted(sequence, {0, 1, 2, 3}, columns), expected);
    EXPECT_EQ(columns, 3);
    expected[4] = 0;
    expected[7] = 1;  // the same column in the order a, c, b, d: 1213
    EXPECT_EQ(counted(sequence, {0, 2, 1, 3}, columns), expected);

    // A gap in the last sequence skips its column; no column at all counts 0.
    EXPECT_EQ(counted({"AC", "AC", "AC", "A-"}, {0, 1, 2, 3}, columns)[0], 1);
    EXPECT_EQ(columns, 1);
    counted({"-A", "A-", "AA", "AA"}, {0, 1, 2, 3}, columns);
    EXPECT_EQ(columns, 0);
}

TEST(ColumnMasks, CountEveryColumnAsFindClassClassifiesIt)
{
    // Lengths around the 64-column words and the 512-column vectors, odd
    // states and gaps, with every kernel of this CPU.
    for (InstructionSet set : instructionSetsOfThisCpu()) {
        for (int sites : {1, 63, 64, 65, 130, 200, 512, 600}) {
            const auto sequence = test::randomAlignment(6, sites, static_cast<unsigned>(sites), "ACGTacN?-", 0.4);
            WorkerPool pool(3);
            const ColumnMasks masks(sequence, pool, set);
            for (const std::vector<int>& order : {std::vector<int>{0, 1, 2, 3}, {5, 3, 1, 0}, {2, 4, 0, 5}}) {
                std::vector<std::int64_t> expected(NUM_CLASSES, 0);
                std::int64_t columns = 0;
                for (int i = 0; i < sites; ++i) {
                    const char a = sequence[order[0]][i], b = sequence[order[1]][i];
                    const char c = sequence[order[2]][i], d = sequence[order[3]][i];
                    if (a == '-' || b == '-' || c == '-' || d == '-')
                        continue;
                    ++expected[static_cast<std::size_t>(findClass(a, b, c, d) - 1)];
                    ++columns;
                }
                std::vector<std::int64_t> counts(NUM_CLASSES);
                EXPECT_EQ(masks.countClasses(order[0], order[1], order[2], order[3], counts.data()), columns);
                EXPECT_EQ(counts, expected) << sites << " sites, set " << static_cast<int>(set);
            }

            // A run of the quartets below a triple counts each as alone.
            std::vector<std::uint64_t> triple(TRIPLE_MASKS * masks.words());
            masks.combineTriple(3, 4, 5, triple.data());
            std::vector<std::int64_t> counts(3 * NUM_CLASSES);
            std::vector<std::int64_t> columns(3);
            masks.countClassesBelow(triple.data(), 3, 4, 5, 0, 3, counts.data(), columns.data());
            for (int a = 0; a < 3; ++a) {
                std::vector<std::int64_t> alone(NUM_CLASSES);
                EXPECT_EQ(masks.countClasses(a, 3, 4, 5, alone.data()), columns[static_cast<std::size_t>(a)]);
                EXPECT_TRUE(std::equal(alone.begin(), alone.end(), counts.begin() + a * NUM_CLASSES))
                    << sites << " sites, set " << static_cast<int>(set) << ", taxon " << a;
            }
        }
    }
}

} // namespace
} // namespace tessaly
