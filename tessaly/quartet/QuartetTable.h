#pragma once

#include "tessaly/quartet/HugePages.h"
#include "tessaly/quartet/PairRows.h"

#include <cstddef>

namespace tessaly {

// The best topology of every quartet of a data set's n taxa, kept in the
// form the puzzling reads: for every taxon x and every pair {b, c} of the
// other taxa, a row with one bit per taxon a, set when the quartet
// {x, a, b, c} pairs x with a (so b and c form the other pair). Each quartet
// sets one bit in a row of each of its four taxa; a row takes
// ceil(n / 8) bytes. Below MIRRORED_BELOW taxa each row is held twice, at
// the triangle of either taxon of its pair (PairRows), once mirror() has run.
class QuartetTable {
public:
    QuartetTable() = default;

    // A table for n taxa with every bit clear.
    explicit QuartetTable(int n);

    int taxa() const { return n_; }

    // Memory a table of n taxa takes while it is filled and used.
    static unsigned long long bytesFor(int n);

    // The best topology of the four distinct taxa a, b, c, d, given in any
    // order: best = (smallest taxon, its partner, the other two ascending).
    void bestOf(int a, int b, int c, int d, int* best) const;

    // Records the topology of the quartet s0 < s1 < s2 < s3 in the rows of
    // its four taxa: 0 for s0 s1 | s2 s3, 1 for s0 s2 | s1 s3, 2 for
    // s0 s3 | s1 s2. Threads may record at the same time quartets that
    // differ in the block of RECORD_BLOCK taxa holding s3 or in the one
    // holding s2: no two such quartets write the same byte.
    static constexpr int RECORD_BLOCK = 8;
    void record(const int* s, int topology);

    // record for the run of quartets (s0, s1, s2, s3), s0 from `from` to
    // from + count - 1 < s1, quartet s0 of topology topology[s0 - from]
    // (from % 8 + count <= 64). The rows of s1, s2 and s3 paired with the
    // pair that s0 leaves are the same for the whole run: their bits are
    // gathered and written a byte at a time.
    void recordRun(int from, int count, int s1, int s2, int s3, const int* topology);

    // Asks the cache for the rows of x and the pairs (b, c), b from `from`
    // to `to` - 1 < c, ahead of their being written.
    void prefetchColumns(int x, int c, int from, int to) const
    {
        const unsigned char* first = &bits_[rows_.offset(x, from, c)];
        const std::size_t bytes = static_cast<std::size_t>(to - from) * rows_.rowBytes;
        for (std::size_t at = 0; at < bytes; at += 64)
            __builtin_prefetch(first + at, 1);
    }

    // Tables of fewer taxa hold the row of x and b < c also at
    // triangleOffset(b) + columnOffset(c) past rowsOf(x), so that the rows of
    // a taxon's pairs with any others lie one add from its triangle: the
    // puzzling reads small tables so. That doubles the table, which pays
    // while it stays in the cache: at 100 taxa (13 MB) a tree took 0.8 of
    // the time, at 120 (26 MB) twice the time, of the rows held once.
    static constexpr int MIRRORED_BELOW = 104;
    bool mirrored() const { return rows_.mirroredTaxa != 0; }
    // Copies the row of every x and pair b < c to its second place; in a
    // table below MIRRORED_BELOW taxa, once every quartet is recorded.
    void mirror();

    // Bytes a row takes, and the row of x and the pair b < c. A word read
    // from a row may reach up to 7 bytes past it: the table is padded so
    // that such reads stay inside it, and the bits beyond n are to be masked.
    std::size_t rowBytes() const { return rows_.rowBytes; }
    const unsigned char* row(int x, int b, int c) const { return &bits_[rows_.offset(x, b, c)]; }

    // The rows of x. The row of x and the pair b < c lies triangleOffset(c)
    // plus columnOffset(b) bytes past rowsOf(x): by c, then by b, ascending,
    // so reading pairs in that order reads the table forwards (and, in a
    // mirrored table, also triangleOffset(b) plus columnOffset(c) past it).
    const unsigned char* rowsOf(int x) const { return &bits_[rows_.taxonOffset(x)]; }
    std::size_t triangleOffset(int c) const { return rows_.triangleOffset(c); }
    std::size_t columnOffset(int b) const { return rows_.columnOffset(b); }
    const unsigned char* rowsBelow(int x, int c) const { return rowsOf(x) + triangleOffset(c); }

private:
    bool bit(int x, int b, int c, int a) const;

    int n_ = 0;
    PairRows rows_;
    ZeroedPages bits_;
};

} // namespace tessaly
