#include "tessaly/puzzle/PairCountsWords.h"

namespace tessaly {

TESSALY_AVX2_KERNEL __attribute__((flatten)) std::uint64_t countLeastAvx2(const std::int64_t* penalty,
                                                                          std::size_t edges, std::int64_t& least)
{
    return pairs::countLeastIn<InstructionSet::avx2>(penalty, edges, least);
}

} // namespace tessaly
