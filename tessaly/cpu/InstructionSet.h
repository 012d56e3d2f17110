#pragma once

#include <vector>

namespace tessaly {

// The instruction sets the engine has kernels for: `plain` runs on any CPU;
// `popcnt` counts a word's bits in one instruction; `avx2` adds the 256-bit
// vectors; `avx512` takes the 512-bit vectors with the vector popcount
// (AVX-512 F, VL, BW, DQ and VPOPCNTDQ). Each set includes those before it.
// Each kernel has one file per set it gains from (one without a file for a
// set runs the one below), and this is the one place that asks the CPU
// which it has: every set gives the same results, so a run may take any.
enum class InstructionSet { plain, popcnt, avx2, avx512 };

// The mark of a function in a kernel file of a set beyond the plain: it
// is compiled for that set, and what it calls inline is compiled into it,
// while every function that other files share keeps the plain code.
#define TESSALY_POPCNT_KERNEL __attribute__((target("popcnt")))
#define TESSALY_AVX2_KERNEL __attribute__((target("popcnt,avx2")))
#define TESSALY_AVX512_KERNEL \
    __attribute__((target("popcnt,avx2,avx512f,avx512vl,avx512bw,avx512dq,avx512vpopcntdq")))

// The fastest this CPU has.
InstructionSet fastestInstructionSet();

// Every one this CPU has, plain first.
std::vector<InstructionSet> instructionSetsOfThisCpu();

} // namespace tessaly
