#pragma once

#include "tessaly/cpu/InstructionSet.h"
#include "tessaly/parallel/Workers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

struct ClassCountRun;

// The columns of an alignment as bit masks, one bit per column: for every
// pair of taxa the columns where their characters are equal, and for every
// taxon the columns where it has no gap "-". A quartet's 15 class counts
// follow from the masks of its six pairs with a few dozen word operations
// per 64 columns (ClassCounts.h). Characters are compared as bytes: "a"
// and "A" differ, "N" is a state of its own.
class ColumnMasks {
public:
    // The sequences must all have the same length. The masks are built on
    // the pool's threads (few masks on one); the classes are counted with
    // the kernel of `set`.
    ColumnMasks(const std::vector<std::string>& sequence, WorkerPool& pool,
                InstructionSet set = fastestInstructionSet());

    // 64-bit words a mask takes.
    std::size_t words() const { return words_; }

    // Counts, per class, the gap-free columns of taxa a, b, c, d (in that
    // order) into counts[0 .. 14] and returns the number of such columns.
    std::int64_t countClasses(int a, int b, int c, int d, std::int64_t* counts) const;

    // The masks that the quartets (a, b, c, d) with b < c < d and any a
    // below b share, into triple[0 .. TRIPLE_MASKS x words()).
    void combineTriple(int b, int c, int d, std::uint64_t* triple) const;

    // countClasses for the quartets (a, b, c, d), a from `from` up to
    // `to` - 1 < b, from the masks `triple` of b, c and d: quartet
    // a - from's counts at counts[(a - from) x NUM_CLASSES] and its columns
    // at counted[a - from].
    void countClassesBelow(const std::uint64_t* triple, int b, int c, int d, int from, int to, std::int64_t* counts,
                           std::int64_t* counted) const;

    // Memory the masks of n taxa and `sites` columns take.
    static unsigned long long bytesFor(int n, unsigned long long sites);

private:
    const std::uint64_t* equal(int i, int j) const;

    // The run of `quartets` quartets from (a, b, c, d), a ascending.
    ClassCountRun runFrom(int a, int b, int c, int d, const std::uint64_t* triple, int quartets) const;
    const std::uint64_t* present(int i) const { return &present_[static_cast<std::size_t>(i) * words_]; }

    InstructionSet set_;
    std::size_t words_ = 0;
    std::vector<std::uint64_t> equal_;    // pair i < j at j (j - 1) / 2 + i, words_ each
    std::vector<std::uint64_t> present_;  // taxon i at i, words_ each
};

} // namespace tessaly
