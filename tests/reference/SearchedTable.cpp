/*
 * Lists all quartets of n taxa with their best topologies and answers lookups by binary search.
 * One template fills the table, with the answers coming either from the three-pass scoring or from
 * the engine's table. bestOf sorts the four taxa, finds their row and turns the stored answer
 * round again.
 */
#include "tests/reference/SearchedTable.h"

#include "tests/reference/Combination.h"
#include "tests/reference/ThreePassScoring.h"
#include "tessaly/quartet/Counting.h"
#include "tessaly/quartet/QuartetTable.h"

#include <stdexcept>
#include <utility>

namespace tessaly::reference {

namespace {

// The rows of every quartet of n taxa, with best(s0, s1, s2, s3, best) the
// answer of each.
template <typename Best>
SearchedTable searchedTable(int n, Best best)
{
    SearchedTable table;
    table.count = static_cast<int>(ncr(n, 4));
    Combination enumerator(n, 4);
    int quartet[4];
    enumerator.next(quartet, n, 4);
    for (int row = 0; row < table.count; ++row) {
        int answer[4];
        best(quartet[0], quartet[1], quartet[2], quartet[3], answer);
        // Reversing each quartet makes colexicographic order ascend row by row, as the search
        // needs: 0124 and 0134 become 4210 and 4310. An answer 0 3 1 2 is stored as 2 1 3 0.
        table.combinations.insert(table.combinations.end(), {quartet[3], quartet[2], quartet[1], quartet[0]});
        table.lookup.insert(table.lookup.end(), {answer[3], answer[2], answer[1], answer[0]});
        // The result is ignored because the loop counts rows: for n = 4 the enumerator would not
        // signal the end, as t is not below n.
        enumerator.next(quartet, -1, -1);
    }
    return table;
}

} // namespace

SearchedTable fillSearchedTable(const std::vector<std::string>& sequence)
{
    return searchedTable(static_cast<int>(sequence.size()), [&sequence](int a, int b, int c, int d, int* best) {
        tessaly::reference::bestOf(sequence, a, b, c, d, best);
    });
}

SearchedTable searchedCopyOf(const QuartetTable& quartets)
{
    return searchedTable(quartets.taxa(),
                         [&quartets](int a, int b, int c, int d, int* best) { quartets.bestOf(a, b, c, d, best); });
}

int compare(const int* table, int row, int k0, int k1, int k2, int k3)
{
    const int* r = table + 4 * static_cast<std::size_t>(row);
    const int key[4] = {k0, k1, k2, k3};
    for (int e = 0; e < 4; ++e) {
        if (r[e] < key[e])
            return -1;
        if (r[e] > key[e])
            return 1;
    }
    return 0;
}

int binarySearch(const int* table, int k0, int k1, int k2, int k3, int lo, int hi)
{
    // An empty table gives hi = -1, so the loop is skipped and the result is -1.
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int order = compare(table, mid, k0, k1, k2, k3);
        if (order == 0)
            return mid;
        if (order > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

void bestOf(int a, int b, int c, int d, int* best, const SearchedTable& table)
{
    int s[4] = {a, b, c, d};
    // Insertion sort into ascending order; the key is then passed largest first, like the rows.
    for (int i = 1; i < 4; ++i)
        for (int j = i; j > 0 && s[j] < s[j - 1]; --j)
            std::swap(s[j], s[j - 1]);
    const int row = binarySearch(table.combinations.data(), s[3], s[2], s[1], s[0], 0, table.count - 1);
    // A repeated taxon ends here too, since each row holds four distinct ones.
    if (row < 0)
        throw std::logic_error("quartet lookup of taxa outside the table");
    const int* answer = &table.lookup[4 * static_cast<std::size_t>(row)];
    for (int e = 0; e < 4; ++e)
        best[e] = answer[3 - e];
}

} // namespace tessaly::reference
