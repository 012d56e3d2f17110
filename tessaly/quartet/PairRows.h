#pragma once

#include <cstddef>

namespace tessaly {

// Where the rows of a quartet table lie: one row of `rowBytes` bytes for
// every taxon x of n and every pair b < c of taxa, by x, then by c, then by
// b ascending, so that reading the pairs of x in that order reads the rows
// forwards. The row of x and b < c lies taxonOffset(x) + triangleOffset(c)
// + columnOffset(b) bytes from the first. Mirrored, the rows of each c span
// every b: after those of b < c come the rows of the pairs c < b once more,
// so that the row of two taxa lies at the triangle of either and the column
// of the other.
struct PairRows {
    PairRows() = default;
    PairRows(int n, std::size_t bytesPerRow, bool mirrored = false)
        : rowBytes(bytesPerRow), mirroredTaxa(mirrored ? static_cast<std::size_t>(n) : 0),
          pairs(mirrored ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n)
                         : static_cast<std::size_t>(n) * (static_cast<std::size_t>(n) - 1) / 2)
    {
    }

    std::size_t rowBytes = 0;
    std::size_t mirroredTaxa = 0;  // n when mirrored, else 0
    std::size_t pairs = 0;         // rows per taxon: C(n, 2), or n * n mirrored

    std::size_t taxonOffset(int x) const { return static_cast<std::size_t>(x) * pairs * rowBytes; }
    std::size_t triangleOffset(int c) const
    {
        const std::size_t taxon = static_cast<std::size_t>(c);
        return (mirroredTaxa != 0 ? taxon * mirroredTaxa : taxon * (taxon - 1) / 2) * rowBytes;
    }
    std::size_t columnOffset(int b) const { return static_cast<std::size_t>(b) * rowBytes; }
    std::size_t offset(int x, int b, int c) const { return taxonOffset(x) + triangleOffset(c) + columnOffset(b); }
    // All rows of the n taxa.
    std::size_t totalBytes(int n) const { return static_cast<std::size_t>(n) * pairs * rowBytes; }
};

} // namespace tessaly
