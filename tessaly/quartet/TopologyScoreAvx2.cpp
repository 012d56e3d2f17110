#include "tessaly/quartet/TopologyScoreKernel.h"

namespace tessaly::kernel {

TESSALY_AVX2_KERNEL __attribute__((flatten)) void scoreOrdersAvx2(const std::int64_t* counts, const std::int64_t* counted,
                                                                  int count, double (*score)[LANES])
{
    scoreOrdersIn<InstructionSet::avx2>(counts, counted, count, score);
}

} // namespace tessaly::kernel
