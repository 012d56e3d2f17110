#pragma once

// The straightforward quartet table, held against the engine's: two
// parallel tables of four ints per quartet, found by binary search.

#include <string>
#include <vector>

namespace tessaly {
class QuartetTable;
}

namespace tessaly::reference {

// Row r of `combinations` is the r-th quartet in colexicographic order,
// largest taxon first, so the rows ascend lexicographically. Row r of
// `lookup` is that quartet's answer from the scoring, reversed: (larger
// other, smaller other, partner, smallest).
struct SearchedTable {
    int count = 0;
    std::vector<int> combinations;
    std::vector<int> lookup;
};

// Scores every quartet with the three-pass scoring.
SearchedTable fillSearchedTable(const std::vector<std::string>& sequence);

// The same rows with the answers of the engine's table, for tables too large
// to score three times.
SearchedTable searchedCopyOf(const QuartetTable& quartets);

// Compares row `row` of a four-column table with the key, lexicographically
// as signed ints: -1 when the row is smaller, 0 when equal, 1 when greater.
int compare(const int* table, int row, int k0, int k1, int k2, int k3);

// The index of the row equal to the key among rows lo .. hi, or -1.
int binarySearch(const int* table, int k0, int k1, int k2, int k3, int lo, int hi);

// The stored best topology of the four distinct taxa, given in any order:
// best = (smallest taxon, its partner, the other two ascending).
void bestOf(int a, int b, int c, int d, int* best, const SearchedTable& table);

} // namespace tessaly::reference
