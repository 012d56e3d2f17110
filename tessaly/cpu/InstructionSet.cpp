#include "tessaly/cpu/InstructionSet.h"

namespace tessaly {

InstructionSet fastestInstructionSet()
{
#ifdef TESSALY_AVX512_KERNELS
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vpopcntdq"))
        return InstructionSet::avx512;
#endif
    return InstructionSet::plain;
}

std::vector<InstructionSet> instructionSetsOfThisCpu()
{
    std::vector<InstructionSet> sets{InstructionSet::plain};
    if (fastestInstructionSet() == InstructionSet::avx512)
        sets.push_back(InstructionSet::avx512);
    return sets;
}

} // namespace tessaly
