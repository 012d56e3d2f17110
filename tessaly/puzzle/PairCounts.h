#pragma once

// The counting kernels of the puzzling step, one file per instruction set:
// for every pair {b, c} of the tree's taxa, the taxa a of the tree whose
// quartet with the new taxon x pairs x with a, one popcount of the pair's
// row (PuzzleStep.cpp tells what the counts become).

#include "tessaly/cpu/InstructionSet.h"
#include "tessaly/puzzle/PairSums.h"
#include "tessaly/puzzle/PuzzleStep.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly {

// Tree order, for a table of fewer than MEMORY_ORDER_FROM taxa: the sums of
// the pairs' counts over the leaf positions in text order into s.prefix,
// s.prefix[a * sumsStride(leaves) + b] for a <= b the sum over the pairs
// i < j with i < a and j < b. `rows` are x's rows, `mirrored` whether the
// table holds each row twice (QuartetTable::mirrored), `words` the 64-bit
// words a row spans (at most 2 below MEMORY_ORDER_FROM taxa).
void countInTreeOrderPlain(int words, bool mirrored, const std::vector<int>& taxa, const unsigned char* rows,
                           PuzzleScratch& s);
void countInTreeOrderPopcnt(int words, bool mirrored, const std::vector<int>& taxa, const unsigned char* rows,
                            PuzzleScratch& s);
void countInTreeOrderAvx512(int words, bool mirrored, const std::vector<int>& taxa, const unsigned char* rows,
                            PuzzleScratch& s);

// Memory order: every pair {b, c} of the tree's taxa counted for c
// ascending and b ascending below it, the order in which the table holds
// the rows; a count goes to s.pairCount in the row of c's leaf position and
// the column of b's, and to both leaves' s.pairSum.
void countInMemoryOrderPlain(const QuartetTable& table, int x, PuzzleScratch& s);
void countInMemoryOrderPopcnt(const QuartetTable& table, int x, PuzzleScratch& s);
void countInMemoryOrderAvx512(const QuartetTable& table, int x, PuzzleScratch& s);

// Among the edges whose penalty is the least, `least`, in edge order, the
// one at position draw modulo their number.
std::size_t leastEdgePlain(const std::int64_t* penalty, std::size_t edges, std::int64_t least, unsigned draw);
std::size_t leastEdgeAvx2(const std::int64_t* penalty, std::size_t edges, std::int64_t least, unsigned draw);
std::size_t leastEdgeAvx512(const std::int64_t* penalty, std::size_t edges, std::int64_t least, unsigned draw);

inline void countInTreeOrder(InstructionSet set, int words, bool mirrored, const std::vector<int>& taxa,
                             const unsigned char* rows, PuzzleScratch& s)
{
#ifdef TESSALY_X86_KERNELS
    if (set == InstructionSet::avx512)
        return countInTreeOrderAvx512(words, mirrored, taxa, rows, s);
    if (set >= InstructionSet::popcnt)
        return countInTreeOrderPopcnt(words, mirrored, taxa, rows, s);
#endif
    (void)set;
    countInTreeOrderPlain(words, mirrored, taxa, rows, s);
}

inline void countInMemoryOrder(InstructionSet set, const QuartetTable& table, int x, PuzzleScratch& s)
{
#ifdef TESSALY_X86_KERNELS
    if (set == InstructionSet::avx512)
        return countInMemoryOrderAvx512(table, x, s);
    if (set >= InstructionSet::popcnt)
        return countInMemoryOrderPopcnt(table, x, s);
#endif
    (void)set;
    countInMemoryOrderPlain(table, x, s);
}

inline std::size_t leastEdge(InstructionSet set, const std::int64_t* penalty, std::size_t edges, std::int64_t least,
                             unsigned draw)
{
#ifdef TESSALY_X86_KERNELS
    if (set == InstructionSet::avx512)
        return leastEdgeAvx512(penalty, edges, least, draw);
    if (set == InstructionSet::avx2)
        return leastEdgeAvx2(penalty, edges, least, draw);
#endif
    (void)set;
    return leastEdgePlain(penalty, edges, least, draw);
}

} // namespace tessaly
