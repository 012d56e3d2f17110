#include "tessaly/quartet/QuartetWeights.h"

#include "tessaly/quartet/QuartetPairs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tessaly {

namespace {

// Padding after the last row, for a vector read from its start.
constexpr std::size_t PADDING = 64;

std::size_t bytesPerRow(int n)
{
    return (static_cast<std::size_t>(n) + 15) / 16 * 8;
}

} // namespace

QuartetWeights::QuartetWeights(int n)
    : n_(n), rows_(n, bytesPerRow(n)), bytes_(rows_.totalBytes(n) + PADDING)
{
}

unsigned long long QuartetWeights::bytesFor(int n)
{
    return PairRows(n, bytesPerRow(n)).totalBytes(n) + PADDING;
}

int QuartetWeights::quantise(double weight)
{
    // Also keeps a weight that rounding left a little outside [0, 1] in range.
    return static_cast<int>(std::lround(std::clamp(weight, 0.0, 1.0) * LEVELS));
}

void QuartetWeights::record(const int* s, const double* posterior)
{
    for (int topology = 0; topology < 3; ++topology) {
        const unsigned kept = static_cast<unsigned>(quantise(posterior[topology]));
        for (int position = 0; position < 4; ++position) {
            const int* paired = PAIRED[topology][position];
            const int a = s[paired[0]];
            unsigned char* byte = &bytes_[rows_.offset(s[position], s[paired[1]], s[paired[2]]) +
                                          static_cast<std::size_t>(a / 2)];
            // The other half of the byte belongs to another quartet.
            __atomic_fetch_or(byte, static_cast<unsigned char>(kept << (4 * (a % 2))), __ATOMIC_RELAXED);
        }
    }
}

int QuartetWeights::weight(int x, int a, int b, int c) const
{
    if (b > c)
        std::swap(b, c);
    if (x == a || x == b || x == c || a == b || a == c || b == c || std::min({x, a, b}) < 0 ||
        std::max({x, a, c}) >= n_)
        throw std::logic_error("quartet weight of taxa outside the table");
    return (row(x, b, c)[a / 2] >> (4 * (a % 2))) & 0xf;
}

} // namespace tessaly
