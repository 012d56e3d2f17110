#pragma once

#include <cstddef>

namespace tessaly {

// Where the rows of a quartet table lie: one row of `rowBytes` bytes for
// every taxon x of n and every pair b < c of taxa, by x, then by c, then by
// b ascending, so that reading the pairs of x in that order reads the rows
// forwards. The row of x and b < c lies taxonOffset(x) + triangleOffset(c)
// + columnOffset(b) bytes from the first.
struct PairRows {
    PairRows() = default;
    PairRows(int n, std::size_t bytesPerRow)
        : rowBytes(bytesPerRow), pairs(static_cast<std::size_t>(n) * (static_cast<std::size_t>(n) - 1) / 2)
    {
    }

    std::size_t rowBytes = 0;
    std::size_t pairs = 0;  // rows per taxon: C(n, 2)

    std::size_t taxonOffset(int x) const { return static_cast<std::size_t>(x) * pairs * rowBytes; }
    std::size_t triangleOffset(int c) const
    {
        return static_cast<std::size_t>(c) * (static_cast<std::size_t>(c) - 1) / 2 * rowBytes;
    }
    std::size_t columnOffset(int b) const { return static_cast<std::size_t>(b) * rowBytes; }
    std::size_t offset(int x, int b, int c) const { return taxonOffset(x) + triangleOffset(c) + columnOffset(b); }
    // All rows of the n taxa.
    std::size_t totalBytes(int n) const { return static_cast<std::size_t>(n) * pairs * rowBytes; }
};

} // namespace tessaly
