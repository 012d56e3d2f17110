#include "tests/reference/RandomWeights.h"
#include "tessaly/quartet/QuartetWeights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace tessaly {
namespace {

TEST(QuartetWeights, KeepsAWeightAsTheNearestWholeNumberOfLevels)
{
    struct Case {
        double weight;
        int kept;
    };
    const int levels = QuartetWeights::LEVELS;
    const Case cases[] = {{0, 0},           {1, levels},          {1.0 / 3, levels / 3}, {0.5, (levels + 1) / 2},
                          {0.5 / levels, 1}, {0.49 / levels, 0},  {0.999, levels},       {-1e-12, 0},
                          {1 + 1e-12, levels}};
    for (const Case& c : cases)
        EXPECT_EQ(QuartetWeights::quantise(c.weight), c.kept) << c.weight;
}

// The topology of the quartet of x, a, b, c that pairs x with a: the
// position of the smallest taxon's partner among the four ascending, less 1.
int topologyOf(int x, int a, int b, int c)
{
    int s[4] = {x, a, b, c};
    std::sort(s, s + 4);
    const int smallest = s[0];
    const int partner = smallest == x ? a : smallest == a ? x : smallest == b ? c : b;
    return static_cast<int>(std::find(s, s + 4, partner) - s) - 1;
}

TEST(QuartetWeights, EveryRowHoldsTheWeightsOfItsTaxonsQuartetsAndZeroElsewhere)
{
    // 19 taxa: rows of two words, the last one partly past the taxa, and a
    // byte of the last taxon with half a byte past it.
    const int n = 19;
    WorkerPool pool(4);
    const QuartetWeights weights = reference::randomWeights(n, 7, pool);
    ASSERT_EQ(weights.taxa(), n);
    for (int x = 0; x < n; ++x) {
        for (int c = 1; c < n; ++c) {
            for (int b = 0; b < c; ++b) {
                const unsigned char* row = weights.rowsOf(x) + weights.triangleOffset(c) + weights.columnOffset(b);
                for (int a = 0; a < 2 * static_cast<int>(weights.rowBytes()); ++a) {
                    int expected = 0;
                    if (a < n && a != x && a != b && a != c && x != b && x != c) {
                        int s[4] = {x, a, b, c};
                        std::sort(s, s + 4);
                        const double posterior = reference::randomPosterior(s, 7)[topologyOf(x, a, b, c)];
                        expected = QuartetWeights::quantise(posterior);
                        EXPECT_EQ(weights.weight(x, a, c, b), expected);
                    }
                    ASSERT_EQ((row[a / 2] >> (4 * (a % 2))) & 0xf, expected)
                        << "row of " << x << " and " << b << ", " << c << ", column " << a;
                }
            }
        }
    }
}

TEST(QuartetWeights, RefusesALookupOfTaxaOutsideTheTable)
{
    WorkerPool pool(1);
    const QuartetWeights weights = reference::randomWeights(6, 1, pool);
    EXPECT_THROW(weights.weight(0, 0, 1, 2), std::logic_error);
    EXPECT_THROW(weights.weight(0, 1, 2, 2), std::logic_error);
    EXPECT_THROW(weights.weight(0, 1, 2, 6), std::logic_error);
    EXPECT_THROW(weights.weight(-1, 1, 2, 3), std::logic_error);
}

} // namespace
} // namespace tessaly
