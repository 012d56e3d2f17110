// The weighted step's sums on any CPU, a 64-bit word at a time.
#include "tessaly/puzzle/WeightSums.h"

#include <cstring>

namespace tessaly {

namespace {

// A row's weights of the tree's taxa: each word's bytes masked, then added
// in four 16-bit lanes, which hold the sums of a row of 477 taxa (60
// words, at most 30,600 a lane).
struct PlainRows {
    const unsigned char* present;
    std::size_t words;

    __attribute__((always_inline)) std::int64_t sum(const unsigned char* row) const
    {
        constexpr std::uint64_t LOW_BYTES = 0x00ff00ff00ff00ffULL;
        constexpr std::uint64_t LOW_HALVES = 0x0000ffff0000ffffULL;
        std::uint64_t lanes = 0;
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t word;
            std::uint64_t mask;
            std::memcpy(&word, row + 8 * w, sizeof word);
            std::memcpy(&mask, present + 8 * w, sizeof mask);
            word &= mask;
            lanes += (word & LOW_BYTES) + ((word >> 8) & LOW_BYTES);
        }
        lanes = (lanes & LOW_HALVES) + ((lanes >> 16) & LOW_HALVES);
        return static_cast<std::int64_t>((lanes & 0xffffffffULL) + (lanes >> 32));
    }
};

} // namespace

void sumWeightsPlain(const WeightSumRun& run)
{
    sumInMemoryOrder(run, PlainRows{run.present, run.rowBytes / 8});
}

} // namespace tessaly
