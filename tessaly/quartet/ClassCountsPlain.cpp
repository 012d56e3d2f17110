#include "tessaly/quartet/ClassCounts.h"

namespace tessaly {

void countClassesPlain(const ClassCountRun& run, std::int64_t* counts, std::int64_t* counted)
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
            std::uint64_t mask[NUM_CLASSES];
            classMasks(v, run.equalAB[at + w] & v, run.equalAC[at + w] & v, run.equalAD[at + w] & v, equalBC[w] & a,
                       equalBD[w] & a, equalCD[w] & a, mask);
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
