#pragma once

// The pair counts word by word, as templates that each kernel file
// instantiates for its own instruction set (the set is a parameter of each,
// so that no two files share a compiled function): the whole of the plain
// and popcnt kernels, and the memory order's loop for the vector one.

#include "tessaly/puzzle/PairCounts.h"

#include <algorithm>
#include <cstring>

namespace tessaly::pairs {

// How many pairs ahead of the one being counted the table is fetched into
// the cache when it is read in memory order: the row of a pair to come, not
// the bytes a fixed distance on, so that in a tree of few of the taxa only
// rows that are read are fetched.
constexpr std::size_t PREFETCH_PAIRS = 64;

// The tree's taxa a whose quartet with x pairs x with a, from the row of
// the pair; WORDS is the number of 64-bit words a row spans.
template <InstructionSet SET, int WORDS>
__attribute__((always_inline)) inline std::int64_t countRow(const unsigned char* row, const std::uint64_t* present)
{
    std::int64_t count = 0;
    for (int w = 0; w < WORDS; ++w) {
        std::uint64_t word;
        std::memcpy(&word, row + 8 * w, sizeof word);
        count += __builtin_popcountll(word & present[w]);
    }
    return count;
}

// The same count with the present taxa held, for the memory order.
template <InstructionSet SET, int WORDS>
struct WordRows {
    std::uint64_t present[WORDS];

    explicit WordRows(const PuzzleScratch& s) { std::memcpy(present, s.present.data(), sizeof present); }
    __attribute__((always_inline)) std::int64_t count(const unsigned char* row) const
    {
        return countRow<SET, WORDS>(row, present);
    }
};

// Tree order, row a + 1 of the sums from row a and the running sum of leaf
// a's counts with the leaves after it. The loops are the same for every
// tree shape, so that their branches are foreseen, and the rows of the
// pairs come in tree order, which costs nothing while the table lies in the
// cache.
template <InstructionSet SET, int WORDS, bool MIRRORED>
__attribute__((always_inline)) inline void countInTreeOrderOf(const std::vector<int>& taxa, const unsigned char* rows,
                                                              PuzzleScratch& s)
{
    std::uint64_t present[WORDS];
    std::memcpy(present, s.present.data(), sizeof present);
    const std::size_t leaves = taxa.size();
    const std::size_t stride = sumsStride(leaves);
    std::int32_t* above = s.prefix.data();
    for (std::size_t a = 0; a < leaves; ++a, above += stride) {
        std::int32_t* below = above + stride;
        const int ta = taxa[a];
        const std::size_t triangleA = s.triangleAt[a];
        const std::size_t columnA = s.columnAt[a];
        std::int32_t running = 0;
        below[a + 1] = above[a + 1];
        for (std::size_t j = a + 1; j < leaves; ++j) {
            // The row of the pair: in a mirrored table at a's triangle,
            // else at the larger taxon's triangle and the smaller's column,
            // chosen without a branch: which of two taxa is the larger is a
            // coin toss that a branch would mispredict.
            const std::size_t aAbove = triangleA + s.columnAt[j];
            const std::size_t jAbove = s.triangleAt[j] + columnA;
            const std::size_t select =
                MIRRORED ? ~std::size_t(0) : std::size_t(0) - static_cast<std::size_t>(ta > taxa[j]);
            running += static_cast<std::int32_t>(
                countRow<SET, WORDS>(rows + ((aAbove & select) | (jAbove & ~select)), present));
            below[j + 1] = above[j + 1] + running;
        }
    }
}

template <InstructionSet SET>
void countInTreeOrderInWords(int words, bool mirrored, const std::vector<int>& taxa, const unsigned char* rows,
                             PuzzleScratch& s)
{
    if (mirrored) {
        if (words == 1)
            countInTreeOrderOf<SET, 1, true>(taxa, rows, s);
        else
            countInTreeOrderOf<SET, 2, true>(taxa, rows, s);
    } else {
        if (words == 1)
            countInTreeOrderOf<SET, 1, false>(taxa, rows, s);
        else
            countInTreeOrderOf<SET, 2, false>(taxa, rows, s);
    }
}

// Memory order, the table read forwards however the taxa lie in the tree.
template <typename Rows>
__attribute__((always_inline)) inline void countInMemoryOrderWith(const QuartetTable& table, int x,
                                                                  const Rows& counter, PuzzleScratch& s)
{
    const std::size_t leaves = s.ascending.size();
    // A row straddles up to two cache lines: both ends are fetched.
    const std::size_t lastByte = table.rowBytes() - 1;
    for (std::size_t ci = 1; ci < leaves; ++ci) {
        const unsigned char* rows = table.rowsBelow(x, s.ascending[ci]);
        const unsigned char* next = ci + 1 < leaves ? table.rowsBelow(x, s.ascending[ci + 1]) : rows;
        const std::size_t at = static_cast<std::size_t>(s.positionOf[ci]);
        std::uint16_t* counts = &s.pairCount[at * leaves];
        std::int64_t total = 0;
        for (std::size_t bi = 0; bi < ci; ++bi) {
            const unsigned char* row = rows + s.columnAt[bi];
            // The pairs past the end of this c's rows are those of the next
            // c; in the few c below PREFETCH_PAIRS the fetch may miss.
            const bool here = bi + PREFETCH_PAIRS < ci;
            const std::size_t ahead = std::min(here ? bi + PREFETCH_PAIRS : bi + PREFETCH_PAIRS - ci, leaves - 1);
            const unsigned char* fetched = (here ? rows : next) + s.columnAt[ahead];
            __builtin_prefetch(fetched);
            __builtin_prefetch(fetched + lastByte);
            const std::int64_t count = counter.count(row);
            const std::size_t other = static_cast<std::size_t>(s.positionOf[bi]);
            counts[other] = static_cast<std::uint16_t>(count);
            s.pairSum[other] += count;
            total += count;
        }
        s.pairSum[at] += total;
    }
}

template <InstructionSet SET>
void countInMemoryOrderInWords(const QuartetTable& table, int x, PuzzleScratch& s)
{
    switch ((table.rowBytes() + 7) / 8) {
    case 1: countInMemoryOrderWith(table, x, WordRows<SET, 1>(s), s); break;
    case 2: countInMemoryOrderWith(table, x, WordRows<SET, 2>(s), s); break;
    case 3: countInMemoryOrderWith(table, x, WordRows<SET, 3>(s), s); break;
    case 4: countInMemoryOrderWith(table, x, WordRows<SET, 4>(s), s); break;
    case 5: countInMemoryOrderWith(table, x, WordRows<SET, 5>(s), s); break;
    case 6: countInMemoryOrderWith(table, x, WordRows<SET, 6>(s), s); break;
    case 7: countInMemoryOrderWith(table, x, WordRows<SET, 7>(s), s); break;
    default: countInMemoryOrderWith(table, x, WordRows<SET, 8>(s), s); break;
    }
}

// Eight edges' marks against the number of marked edges still to pass
// before the chosen one: whether it lies among these, and then its place
// in them; else the number less theirs.
__attribute__((always_inline)) inline bool chosenInEight(unsigned mask, unsigned& skip, std::size_t& place)
{
    const unsigned here = static_cast<unsigned>(__builtin_popcount(mask));
    if (skip >= here) {
        skip -= here;
        return false;
    }
    for (; skip > 0; --skip)
        mask &= mask - 1;
    place = static_cast<std::size_t>(__builtin_ctz(mask));
    return true;
}

// Among the `count` edges of least penalty, in edge order, the one at
// position draw modulo their number, found eight edges at a time:
// marks(from) has a bit for each of the eight edges from `from` that has
// the least penalty.
template <typename Marks>
__attribute__((always_inline)) inline std::size_t chosenEdge(unsigned count, unsigned draw, const Marks& marks)
{
    unsigned skip = draw % count;
    for (std::size_t from = 0;; from += 8) {
        std::size_t place;
        if (chosenInEight(marks(from), skip, place))
            return from + place;
    }
}

// Among the edges whose penalty is `least`, in edge order, the one at
// position draw modulo their number: counted without branches on the
// penalties, which no predictor foresees, then found eight edges at a time.
template <InstructionSet SET>
__attribute__((always_inline)) inline std::size_t leastEdgeIn(const std::int64_t* penalty, std::size_t edges,
                                                              std::int64_t least, unsigned draw)
{
    unsigned count = 0;
    for (std::size_t e = 0; e < edges; ++e)
        count += penalty[e] == least ? 1 : 0;
    return chosenEdge(count, draw, [&](std::size_t from) {
        unsigned mask = 0;
        const std::size_t width = std::min<std::size_t>(8, edges - from);
        for (std::size_t i = 0; i < width; ++i)
            mask |= (penalty[from + i] == least ? 1u : 0u) << i;
        return mask;
    });
}

} // namespace tessaly::pairs
