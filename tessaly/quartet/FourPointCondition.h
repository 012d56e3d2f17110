#pragma once

#include "tessaly/quartet/TopologyChoice.h"

namespace tessaly {

// The six distances of a quartet s0, s1, s2, s3, pair by pair.
struct QuartetDistances {
    double d01, d02, d03, d12, d13, d23;
};

// The four-point condition: the topology whose two pairs are the closest
// together, 0 for s0 s1 | s2 s3 (d01 + d23), 1 for s0 s2 | s1 s3
// (d02 + d13), 2 for s0 s3 | s1 s2 (d03 + d12). A saturated distance
// (+infinity) is longer than any finite one: the pairings are compared by
// how many saturated distances they hold, fewer first, then by the sum of
// their finite distances. Ties and quartets with an unknown distance (NaN)
// are decided as every scorer decides them (lowestScore).
TopologyChoice fourPointTopology(const QuartetDistances& d);

} // namespace tessaly
