// The weighted step's sums on any CPU, a 64-bit word at a time.
#include "tessaly/puzzle/WeightSums.h"

#include <cstring>

namespace tessaly {

namespace {

// A row's weights of the tree's taxa: each word's halves masked and added
// in bytes, then in four 16-bit lanes, which hold the sums of a row of 477
// taxa (30 words, at most 1,800 a lane).
struct PlainRows {
    const unsigned char* present;
    std::size_t words;

    __attribute__((always_inline)) std::int64_t sum(const unsigned char* row) const
    {
        constexpr std::uint64_t LOW_HALVES = 0x0f0f0f0f0f0f0f0fULL;
        constexpr std::uint64_t LOW_BYTES = 0x00ff00ff00ff00ffULL;
        constexpr std::uint64_t LOW_LANES = 0x0000ffff0000ffffULL;
        std::uint64_t lanes = 0;
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t word;
            std::uint64_t mask;
            std::memcpy(&word, row + 8 * w, sizeof word);
            std::memcpy(&mask, present + 8 * w, sizeof mask);
            word &= mask;
            const std::uint64_t bytes = (word & LOW_HALVES) + ((word >> 4) & LOW_HALVES);
            lanes += (bytes & LOW_BYTES) + ((bytes >> 8) & LOW_BYTES);
        }
        lanes = (lanes & LOW_LANES) + ((lanes >> 16) & LOW_LANES);
        return static_cast<std::int64_t>((lanes & 0xffffffffULL) + (lanes >> 32));
    }
};

} // namespace

void sumWeightsPlain(const WeightSumRun& run)
{
    sumInMemoryOrder(run, PlainRows{run.present, run.rowBytes / 8});
}

} // namespace tessaly
