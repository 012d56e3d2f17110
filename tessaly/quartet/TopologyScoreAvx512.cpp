#include "tessaly/quartet/TopologyScoreKernel.h"

namespace tessaly::kernel {

TESSALY_AVX512_KERNEL __attribute__((flatten)) void scoreOrdersAvx512(const std::int64_t* counts, const std::int64_t* counted, int count,
                                                double (*score)[LANES])
{
    scoreOrdersIn<InstructionSet::avx512>(counts, counted, count, score);
}

} // namespace tessaly::kernel
