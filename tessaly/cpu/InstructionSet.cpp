#include "tessaly/cpu/InstructionSet.h"

namespace tessaly {

InstructionSet fastestInstructionSet()
{
#ifdef TESSALY_X86_KERNELS
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx2") &&
        __builtin_cpu_supports("popcnt"))
        return InstructionSet::avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"))
        return InstructionSet::avx2;
    if (__builtin_cpu_supports("popcnt"))
        return InstructionSet::popcnt;
#endif
    return InstructionSet::plain;
}

std::vector<InstructionSet> instructionSetsOfThisCpu()
{
    std::vector<InstructionSet> sets;
    for (InstructionSet set : {InstructionSet::plain, InstructionSet::popcnt, InstructionSet::avx2, InstructionSet::avx512}) {
        if (set <= fastestInstructionSet())
            sets.push_back(set);
    }
    return sets;
}

} // namespace tessaly
