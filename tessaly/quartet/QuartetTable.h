#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// The best topology of every quartet of a data set's n taxa, kept in the
// form the puzzling reads: for every taxon x and every pair {b, c} of the
// other taxa, a row with one bit per taxon a, set when the quartet
// {x, a, b, c} pairs x with a (so b and c form the other pair). Each quartet
// sets one bit in a row of each of its four taxa; a row takes
// ceil(n / 8) bytes.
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

    // Records the topology of the quartet s0 < s1 < s2 < s3: 0 for
    // s0 s1 | s2 s3, 1 for s0 s2 | s1 s3, 2 for s0 s3 | s1 s2. Only the bits
    // of taxon `x` are written, so that the taxa can be shared out among
    // threads.
    void record(const int* s, int topology, int x);

    // Bytes a row takes, and the row of x and the pair b < c. A word read
    // from a row may reach up to 7 bytes past it: the table is padded so
    // that such reads stay inside it, and the bits beyond n are to be masked.
    std::size_t rowBytes() const { return rowBytes_; }
    const unsigned char* row(int x, int b, int c) const
    {
        return &bits_[rowIndex(x, b, c) * rowBytes_];
    }

private:
    std::size_t rowIndex(int x, int b, int c) const
    {
        const std::size_t high = static_cast<std::size_t>(c);
        return static_cast<std::size_t>(x) * pairs_ + high * (high - 1) / 2 + static_cast<std::size_t>(b);
    }
    bool bit(int x, int b, int c, int a) const;

    int n_ = 0;
    std::size_t rowBytes_ = 0;
    std::size_t pairs_ = 0;  // rows per taxon: C(n, 2)
    std::vector<unsigned char> bits_;
};

// A data set's filled table, and the number of quartets whose best score
// was tied with another topology's or that had no gap-free column.
struct QuartetTableFill {
    QuartetTable table;
    std::uint64_t tied = 0;
};

// Scores every quartet of the sequences (all of one length) once and fills
// their table, on `threads` threads; the table is the same for every thread
// count. When SIGINT or SIGTERM arrives the filling stops early and the
// table is not to be used.
QuartetTableFill fillQuartetTable(const std::vector<std::string>& sequence, int threads);

} // namespace tessaly
