#include "tessaly/random/GlibcRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace tessaly {
namespace {

#ifdef __GLIBC__
TEST(GlibcRandom, IsTheCLibrarysSequence)
{
    // Includes both sides of 2^31, where a seed turns negative when taken as a signed 32-bit
    // number.
    for (unsigned seed : {0u, 1u, 2u, 5u, 12345u, 2147483647u, 2147483648u, UINT_MAX}) {
        std::srand(seed);
        GlibcRandom random(seed);
        for (int draw = 0; draw < 2000; ++draw)
            ASSERT_EQ(random.next(), std::rand()) << "seed " << seed << ", draw " << draw;
    }
}
#endif

TEST(GlibcRandom, SeedZeroIsSeedOneAndStatesCompare)
{
    GlibcRandom zero(0);
    GlibcRandom one(1);
    EXPECT_TRUE(zero == one);
    one.next();
    EXPECT_TRUE(zero != one);
    zero.next();
    EXPECT_TRUE(zero == one);
    // The first draws of seed 1, as every glibc rand() gives them.
    GlibcRandom fresh(1);
    EXPECT_EQ(fresh.next(), 1804289383);
    EXPECT_EQ(fresh.next(), 846930886);
}

} // namespace
} // namespace tessaly
