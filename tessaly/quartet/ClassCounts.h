#pragma once

// Counting the 15 site-pattern classes of quartets from the masks of
// ColumnMasks, in one kernel per instruction set. The classes of a column
// of four taxa follow from which of their six pairs are equal; the columns
// of a class are one conjunction of the pairs' masks.

#include "tessaly/cpu/InstructionSet.h"
#include "tessaly/quartet/SitePatterns.h"

#include <cstddef>
#include <cstdint>

namespace tessaly {

// A run of quartets (a, b, c, d) that share b, c and d, a taking `quartets`
// taxa in turn. The masks of a (where a is gap-free, where it equals b, c,
// d) lie `words` apart from one a to the next; those of b, c and d alone
// are combined once for the run: where all three are gap-free, and where
// b = c, b = d and c = d among those columns, `words` apart at `triple`.
struct ClassCountRun {
    const std::uint64_t* presentA = nullptr;
    const std::uint64_t* equalAB = nullptr;
    const std::uint64_t* equalAC = nullptr;
    const std::uint64_t* equalAD = nullptr;
    const std::uint64_t* triple = nullptr;
    std::size_t words = 0;
    int quartets = 0;
};

// The masks `triple` of a run, 4 x words: the columns where b, c and d are
// gap-free, then where b = c, b = d and c = d among them.
constexpr int TRIPLE_MASKS = 4;

// Counts, for quartet q of the run, its columns per class into
// counts[q * NUM_CLASSES ..] and its gap-free columns into counted[q].
void countClassesPlain(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted);
void countClassesPopcnt(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted);
void countClassesAvx512(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted);

inline void countClasses(InstructionSet set, const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted)
{
#ifdef TESSALY_X86_KERNELS
    if (set == InstructionSet::avx512)
        return countClassesAvx512(run, counts, counted);
    if (set >= InstructionSet::popcnt)
        return countClassesPopcnt(run, counts, counted);
#endif
    (void)set;
    countClassesPlain(run, counts, counted);
}

// The columns of each class (class k + 1 at mask[k]) among the gap-free
// columns v of a, b, c, d, from the columns there where each pair is equal:
// in[] = {v, ab, ac, ad, bc, bd, cd}. Equality is transitive, so the
// classes part the columns. Always inlined, so that each kernel compiles it
// for its own instruction set; the words come by reference, so that a
// vector never passes by value through a function of another set.
template <typename Word>
__attribute__((always_inline)) inline void classMasks(const Word* in, Word* mask)
{
    const Word v = in[0], ab = in[1], ac = in[2], ad = in[3], bc = in[4], bd = in[5], cd = in[6];
    const Word notABC = ~(ab | ac | bc);
    mask[0] = ab & ac & ad;              // 1111
    mask[1] = ab & ac & ~ad;             // 1112
    mask[2] = ab & ad & ~ac;             // 1121
    mask[3] = ab & cd & ~ac;             // 1122
    mask[4] = ab & ~(ac | ad | cd);      // 1123
    mask[5] = ac & ad & ~ab;             // 1211
    mask[6] = ac & bd & ~ab;             // 1212
    mask[7] = ac & ~(ab | ad | bd);      // 1213
    mask[8] = ad & bc & ~ab;             // 1221
    mask[9] = bc & bd & ~ab;             // 1222
    mask[10] = bc & ~(ab | ad | bd);     // 1223
    mask[11] = ad & notABC;              // 1231
    mask[12] = bd & notABC;              // 1232
    mask[13] = cd & notABC;              // 1233
    mask[14] = v & ~(ad | bd | cd) & notABC; // 1234
}

// The counts word by word, for the kernels of `plain` and `popcnt`; the set
// names the instantiation, so that each kernel file has its own.
template <InstructionSet SET>
__attribute__((always_inline)) inline void countClassesInWords(const ClassCountRun& run, std::int64_t* counts,
                                                               std::int64_t* counted)
{
    const std::size_t words = run.words;
    const std::uint64_t* present = run.triple;
    const std::uint64_t* equalBC = run.triple + words;
    const std::uint64_t* equalBD = run.triple + 2 * words;
    const std::uint64_t* equalCD = run.triple + 3 * words;
    for (int q = 0; q < run.quartets; ++q) {
        const std::size_t at = static_cast<std::size_t>(q) * words;
        std::int64_t k[NUM_CLASSES] = {};
        std::int64_t columns = 0;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t a = run.presentA[at + w];
            const std::uint64_t v = a & present[w];
            const std::uint64_t in[7] = {v, run.equalAB[at + w] & v, run.equalAC[at + w] & v, run.equalAD[at + w] & v,
                                         equalBC[w] & a, equalBD[w] & a, equalCD[w] & a};
            std::uint64_t mask[NUM_CLASSES];
            classMasks(in, mask);
            for (int m = 0; m < NUM_CLASSES; ++m)
                k[m] += __builtin_popcountll(mask[m]);
            columns += __builtin_popcountll(v);
        }
        for (int m = 0; m < NUM_CLASSES; ++m)
            counts[q * NUM_CLASSES + m] = k[m];
        counted[q] = columns;
    }
}

} // namespace tessaly
