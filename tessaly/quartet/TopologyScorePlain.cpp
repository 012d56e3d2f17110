#include "tessaly/quartet/TopologyScoreKernel.h"

namespace tessaly::kernel {

__attribute__((flatten)) void scoreOrdersPlain(const std::int64_t* counts, const std::int64_t* counted, int count,
                                               double (*score)[LANES])
{
    scoreOrdersIn<InstructionSet::plain>(counts, counted, count, score);
}

} // namespace tessaly::kernel
