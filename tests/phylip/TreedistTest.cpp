#include "tessaly/phylip/Treedist.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessaly {
namespace {

TEST(ReadTreedistResults, CountsEveryPairOnceAndOnlyWholeRecords)
{
    struct Case {
        const char* results;
        std::vector<long long> distances;
    };
    const Case cases[] = {
        {"1 4 2\n2 4 4\n3 4 2\n4 1 2\n4 2 4\n4 3 2\n", {2, 4, 2}},  // treedist 3.697: mirrored
        {"1 3 0\n2 3 2\n", {0, 2}},                                  // each pair once
        {"1 3 0\n2 3 2", {0, 2}},                                    // no final line end
        {"1 3 0\n2 3", {0}},                                         // a short last record
        {"1 3 0\n2", {0}},
        {"1 3 0\nx 3 2\n", {0}},                                     // text ends the reading
        {"", {}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.results);
        EXPECT_EQ(readTreedistResults(in), c.distances) << c.results;
    }
}

} // namespace
} // namespace tessaly
