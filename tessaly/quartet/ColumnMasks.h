#pragma once

#include "tessaly/parallel/Workers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// The columns of an alignment as bit masks, one bit per column: for every
// pair of taxa the columns where their characters are equal, and for every
// taxon the columns where it has no gap "-". A quartet's 15 class counts
// follow from the masks of its six pairs with a few dozen word operations
// per 64 columns. Characters are compared as bytes: "a" and "A" differ,
// "N" is a state of its own.
class ColumnMasks {
public:
    // The sequences must all have the same length. The masks are built on
    // the pool's threads (few masks on one).
    ColumnMasks(const std::vector<std::string>& sequence, WorkerPool& pool);

    // 64-bit words a mask takes.
    std::size_t words() const { return words_; }

    // Counts, per class, the gap-free columns of taxa a, b, c, d (in that
    // order) into counts[0 .. 14] and returns the number of such columns.
    std::int64_t countClasses(int a, int b, int c, int d, std::int64_t* counts) const;

    // Memory the masks of n taxa and `sites` columns take.
    static unsigned long long bytesFor(int n, unsigned long long sites);

private:
    const std::uint64_t* equal(int i, int j) const;

    std::size_t words_ = 0;
    std::vector<std::uint64_t> equal_;    // pair i < j at j (j - 1) / 2 + i, words_ each
    std::vector<std::uint64_t> present_;  // taxon i at i, words_ each
};

} // namespace tessaly
