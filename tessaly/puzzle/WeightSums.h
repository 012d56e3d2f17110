#pragma once

// Summing the weights of a weighted step's pairs, in one kernel per
// instruction set: for every pair {b, c} of the tree's taxa, the weights of
// the topologies xa | bc over the tree's other taxa a, one row of the
// quartet weights.

#include "tessaly/cpu/InstructionSet.h"

#include <cstddef>
#include <cstdint>

namespace tessaly {

// The rows of x, and the tree's taxa in ascending order: per entry its
// rows' offsets (the pair b < c at the triangle of c plus the column of b)
// and its leaf position. `present` holds 0xf in the half-byte of each taxon
// of the tree and 0 elsewhere, as a row lays them out, and 64 bytes more. Each pair's sum goes to
// `pairSums`, leaves x leaves, at the row of its leaf position that comes
// first and the column of the other.
struct WeightSumRun {
    const unsigned char* rows = nullptr;
    std::size_t rowBytes = 0;
    std::size_t leaves = 0;
    const std::size_t* triangleOf = nullptr;
    const std::size_t* columnOf = nullptr;
    const int* positionOf = nullptr;
    const unsigned char* present = nullptr;
    std::int32_t* pairSums = nullptr;
};

void sumWeightsPlain(const WeightSumRun& run);
void sumWeightsAvx512(const WeightSumRun& run);

inline void sumWeights(InstructionSet set, const WeightSumRun& run)
{
#ifdef TESSALY_X86_KERNELS
    if (set == InstructionSet::avx512)
        return sumWeightsAvx512(run);
#endif
    (void)set;
    sumWeightsPlain(run);
}

// The pairs for c ascending and b ascending below it, the order in which
// the weights hold the rows, so that they are read forwards however the
// taxa lie in the tree: the rows of x of a larger tree outgrow the cache,
// and read forwards the CPU fetches them ahead. rows.sum(row) is the row's
// weights of the tree's taxa. Always inlined, so that each kernel compiles
// it for its own instruction set.
template <typename Rows>
__attribute__((always_inline)) inline void sumInMemoryOrder(const WeightSumRun& run, const Rows& rows)
{
    for (std::size_t ci = 1; ci < run.leaves; ++ci) {
        const unsigned char* rowsOfC = run.rows + run.triangleOf[ci];
        const std::size_t at = static_cast<std::size_t>(run.positionOf[ci]);
        for (std::size_t bi = 0; bi < ci; ++bi) {
            const std::size_t other = static_cast<std::size_t>(run.positionOf[bi]);
            const std::size_t first = other < at ? other : at;
            const std::size_t second = other < at ? at : other;
            run.pairSums[first * run.leaves + second] =
                static_cast<std::int32_t>(rows.sum(rowsOfC + run.columnOf[bi]));
        }
    }
}

} // namespace tessaly
