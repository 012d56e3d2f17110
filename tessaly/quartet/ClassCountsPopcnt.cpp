#include "tessaly/quartet/ClassCounts.h"

namespace tessaly {

TESSALY_POPCNT_KERNEL void countClassesPopcnt(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted)
{
    countClassesInWords<InstructionSet::popcnt>(run, counts, counted);
}

} // namespace tessaly
