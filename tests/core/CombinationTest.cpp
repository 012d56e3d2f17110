/*
 * Walks through the subsets that Combination writes and compares them with the expected order,
 * also when one object is used for a second run. enumerate() makes the calls: the first, with n
 * and t, starts a run, those with -1 go on with it, and the one that returns false must leave the
 * first subset in the array.
 */
#include "Combination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

// Every subset the enumerator writes, as digits, with the final `false` call.
std::vector<std::string> enumerate(Combination& combination, int n, int t, bool& endSignalled)
{
    std::vector<std::string> subsets;
    std::vector<int> out(static_cast<std::size_t>(t));
    bool real = combination.next(out.data(), n, t);
    // The guard ends the loop should next() never return false.
    for (int guard = 0; real && guard < 10000; ++guard) {
        std::string subset;
        for (int v : out)
            subset += std::to_string(v);
        subsets.push_back(subset);
        real = combination.next(out.data(), -1, -1);
    }
    std::string last;
    for (int v : out)
        last += std::to_string(v);
    endSignalled = !real && last == std::string("0123").substr(0, static_cast<std::size_t>(t));
    return subsets;
}

TEST(Combination, VisitsSubsetsInColexicographicOrder)
{
    Combination quartets(6, 4);
    bool ended = false;
    // Subsets are ordered by their largest element, then by the next largest, so 1234 comes before
    // 0125.
    EXPECT_EQ(enumerate(quartets, 6, 4, ended),
              (std::vector<std::string>{"0123", "0124", "0134", "0234", "1234", "0125", "0135", "0235", "1235",
                                        "0145", "0245", "1245", "0345", "1345", "2345"}));
    EXPECT_TRUE(ended);

    Combination triples(6, 3);
    EXPECT_EQ(enumerate(triples, 4, 3, ended), (std::vector<std::string>{"012", "013", "023", "123"}));
    EXPECT_TRUE(ended);
}

TEST(Combination, StartsAfreshWhenInitialisedAgain)
{
    Combination triples(8, 3);
    bool ended = false;
    enumerate(triples, 4, 3, ended);
    std::vector<std::string> again = enumerate(triples, 7, 3, ended);
    // 7 * 6 * 5 / 6 = 35 triples; a limit kept from the run over 4 elements would give fewer.
    EXPECT_EQ(again.size(), 35u);
    EXPECT_EQ(again.front(), "012");
    EXPECT_EQ(again.back(), "456");
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace tessaly
