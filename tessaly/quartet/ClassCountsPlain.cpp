#include "tessaly/quartet/ClassCounts.h"

namespace tessaly {

void countClassesPlain(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted)
{
    countClassesInWords<InstructionSet::plain>(run, counts, counted);
}

} // namespace tessaly
