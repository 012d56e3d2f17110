#include "tessaly/puzzle/PairCountsWords.h"

namespace tessaly {

TESSALY_AVX2_KERNEL __attribute__((flatten)) std::size_t leastEdgeAvx2(const std::int64_t* penalty, std::size_t edges,
                                                                       std::int64_t least, unsigned draw)
{
    return pairs::leastEdgeIn<InstructionSet::avx2>(penalty, edges, least, draw);
}

} // namespace tessaly
