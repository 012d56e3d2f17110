// Compiled for the popcount instruction and entered only where the CPU has it.
#include "tessaly/quartet/ClassCounts.h"

namespace tessaly {

void countClassesPopcnt(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted)
{
    countClassesInWords<InstructionSet::popcnt>(run, counts, counted);
}

} // namespace tessaly
