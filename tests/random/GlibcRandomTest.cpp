#include "tessaly/random/GlibcRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tessaly {
namespace {

#ifdef __GLIBC__
TEST(GlibcRandom, IsTheCLibrarysSequence)
{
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

TEST(GlibcRandom, GoesOnFromItsStateWithTheSameDraws)
{
    GlibcRandom random(7);
    for (int k = 0; k < 45; ++k)
        random.next();
    GlibcRandom resumed = GlibcRandom::fromState(random.state());
    EXPECT_TRUE(resumed == random);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(resumed.next(), random.next());

    const std::string whole = random.state();
    for (const std::string& bad : {std::string(), std::string("31") + whole.substr(whole.find(' ')),
                                   whole.substr(0, whole.rfind(' ')), whole + " 5", whole + "x"})
        EXPECT_THROW(GlibcRandom::fromState(bad), std::invalid_argument) << bad;
}

} // namespace
} // namespace tessaly
