#pragma once

#include <string>
#include <vector>

namespace tessaly {

// Every quartet of a data set with its best topology, as two parallel
// tables of `count` rows of four ints. Row r of `combinations` is the r-th
// quartet in colexicographic order, largest taxon first, so the rows ascend
// lexicographically. Row r of `lookup` is that quartet's answer from the
// scoring, reversed: (larger other, smaller other, partner, smallest).
struct QuartetTable {
    int count = 0;
    std::vector<int> combinations;
    std::vector<int> lookup;

    // Sizes the table for `quartets` rows; the contents are rewritten by
    // fillQuartetTable.
    void resize(int quartets);
};

// Scores every quartet of the n sequences once and fills the table, which
// must already be sized for ncr(n, 4) rows. The scoring is spread over
// `threads` threads; the table is the same for every thread count. When
// SIGINT or SIGTERM arrives, the filling stops early and the table is not
// to be used.
void fillQuartetTable(const std::vector<std::string>& sequence, int n, QuartetTable& table,
                      int threads);

// Compares row `row` of a four-column table with the key, lexicographically
// as signed ints: -1 when the row is smaller, 0 when equal, 1 when greater.
int compare(const int* table, int row, int k0, int k1, int k2, int k3);

// The index of the row equal to the key among rows lo .. hi, or -1 when no
// row is.
int binarySearch(const int* table, int k0, int k1, int k2, int k3, int lo, int hi);

// The stored best topology of the four distinct taxa a, b, c, d, given in
// any order: best = (smallest taxon, its partner, the other two ascending).
// A quartet that is not in the table is a programming error.
void bestOf(int a, int b, int c, int d, int* best, const QuartetTable& table);

} // namespace tessaly
