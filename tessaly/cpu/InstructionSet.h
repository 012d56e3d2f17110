#pragma once

#include <vector>

namespace tessaly {

// The instruction sets the engine has kernels for: `plain` runs on any CPU;
// `popcnt` counts a word's bits in one instruction; `avx512` takes the
// 512-bit vectors with the vector popcount (AVX-512 F, VL, BW, DQ and
// VPOPCNTDQ). A kernel without a file for a set runs the one below it. Each kernel has one file per instruction set,
// and this is the one place that asks the CPU which it has: every way gives
// the same results, so a run may take any of them.
enum class InstructionSet { plain, popcnt, avx512 };

// The fastest this CPU has.
InstructionSet fastestInstructionSet();

// Every one this CPU has, plain first.
std::vector<InstructionSet> instructionSetsOfThisCpu();

} // namespace tessaly
