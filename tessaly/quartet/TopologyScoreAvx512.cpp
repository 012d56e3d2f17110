// Compiled for AVX-512 alone and entered only where the CPU has it.
#include "tessaly/quartet/TopologyScoreKernel.h"

namespace tessaly::kernel {

__attribute__((flatten)) void scoreOrdersAvx512(const std::int64_t* counts, const std::int64_t* counted, int count,
                                                double (*score)[LANES])
{
    scoreOrdersIn<InstructionSet::avx512>(counts, counted, count, score);
}

} // namespace tessaly::kernel
