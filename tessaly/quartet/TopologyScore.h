#pragma once

#include "tessaly/cpu/InstructionSet.h"
#include "tessaly/quartet/TopologyChoice.h"

#include <cstdint>

namespace tessaly {

// Mean absolute value of the 49 Jukes-Cantor invariants at the class
// frequencies p[0 .. 14] of one taxon order: 0 for data that fit the tree
// joining that order's first two taxa against its last two. Never negative.
long double computeScore(const long double* p);

// Chooses the topology from the class counts of the order a, b, c, d
// (`counted` columns in all) as the scores in long double choose it: the
// lowest score wins, equal scores keep the earlier topology, and a NaN
// never wins, so a quartet without a counted column keeps ab|cd.
TopologyChoice chooseTopology(const std::int64_t* counts, std::int64_t counted);

// The choices of `count` quartets at once, each as chooseTopology makes it:
// quartet q's counts at counts[q * NUM_CLASSES], its columns at counted[q].
// Quartets scored together share the vector unit, with the kernel of `set`.
void chooseTopologies(const std::int64_t* counts, const std::int64_t* counted, int count, TopologyChoice* choice,
                      InstructionSet set = fastestInstructionSet());

} // namespace tessaly
