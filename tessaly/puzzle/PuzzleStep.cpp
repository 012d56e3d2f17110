#include "tessaly/puzzle/PuzzleStep.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessaly {

namespace {

// The leaves of every subtree, as a range of leaf positions in text order:
// in post-order the leaves come in text order, and a node's range runs from
// its first child's start to its second child's end.
void rangeLeaves(const PuzzleTree& tree, PuzzleScratch& s)
{
    const auto& nodes = tree.nodes();
    s.first.resize(nodes.size());
    s.end.resize(nodes.size());
    s.leafTaxon.clear();
    for (int node : tree.postOrder()) {
        const PuzzleTree::Node& at = nodes[static_cast<std::size_t>(node)];
        if (at.taxon >= 0) {
            s.first[static_cast<std::size_t>(node)] = static_cast<int>(s.leafTaxon.size());
            s.leafTaxon.push_back(at.taxon);
            s.end[static_cast<std::size_t>(node)] = static_cast<int>(s.leafTaxon.size());
        } else {
            s.first[static_cast<std::size_t>(node)] = s.first[static_cast<std::size_t>(at.child[0])];
            s.end[static_cast<std::size_t>(node)] = s.end[static_cast<std::size_t>(at.child[1])];
        }
    }
}

// Counts every pair {b, c} of the tree's taxa: the a of the tree whose
// quartet with x pairs x with a. The rows are read for c ascending and b
// ascending below it, the order in which the table holds them, so that
// the memory is read forwards however the taxa lie in the tree. A count
// goes to the pair's leaf positions i < j, and to both leaves' sums.
// WORDS is the number of 64-bit words a table row spans.
// Tables of this many taxa or more are read in memory order; smaller ones
// lie in the cache, where reading in tree order saves a pass (at 100 taxa
// the two cost the same, at 40 memory order costs a third more).
constexpr int MEMORY_ORDER_FROM = 100;

// How far ahead of a row the table is fetched into the cache when it is read
// in memory order: the rows of the pairs to come lie forwards.
constexpr std::size_t PREFETCH_AHEAD = 4096;

// The tree's taxa a whose quartet with x pairs x with a, from the row of
// the pair; WORDS is the number of 64-bit words a row spans.
template <int WORDS>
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

// Sums into s.inside, at every inner node, the counts of the pairs that
// meet there (one leaf under each child) and of those below; each pair of
// leaves meets at exactly one node. across(left, right) gives the counts
// of the pairs that meet at the node of those two children.
template <typename Across>
__attribute__((always_inline)) inline void sumAtNodes(const PuzzleTree& tree, PuzzleScratch& s, Across across)
{
    const auto& nodes = tree.nodes();
    for (int node : tree.postOrder()) {
        const PuzzleTree::Node& at = nodes[static_cast<std::size_t>(node)];
        if (at.taxon >= 0) {
            s.inside[static_cast<std::size_t>(node)] = 0;
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(at.child[0]);
        const std::size_t right = static_cast<std::size_t>(at.child[1]);
        s.inside[static_cast<std::size_t>(node)] = s.inside[left] + s.inside[right] + across(left, right);
    }
}

// Tree order: the counts of the pairs that meet at each node are taken
// there, and each is added to both leaves' sums.
template <int WORDS>
__attribute__((always_inline)) inline void countInTreeOrder(const PuzzleTree& tree, const unsigned char* rows,
                                                            PuzzleScratch& s)
{
    std::uint64_t present[WORDS];
    std::memcpy(present, s.present.data(), sizeof present);
    sumAtNodes(tree, s, [&](std::size_t left, std::size_t right) {
        std::int64_t across = 0;
        for (int i = s.first[left]; i < s.end[left]; ++i) {
            const int ti = s.leafTaxon[static_cast<std::size_t>(i)];
            const std::size_t triangleI = s.triangleAt[static_cast<std::size_t>(i)];
            const std::size_t columnI = s.columnAt[static_cast<std::size_t>(i)];
            std::int64_t rowTotal = 0;
            for (int j = s.first[right]; j < s.end[right]; ++j) {
                const int tj = s.leafTaxon[static_cast<std::size_t>(j)];
                // The row of the pair, larger taxon's triangle and smaller's
                // column, chosen without a branch: which of two taxa is the
                // larger is a coin toss that a branch would mispredict.
                const std::size_t iAbove = triangleI + s.columnAt[static_cast<std::size_t>(j)];
                const std::size_t jAbove = s.triangleAt[static_cast<std::size_t>(j)] + columnI;
                const std::size_t select = std::size_t(0) - static_cast<std::size_t>(ti > tj);
                const std::int64_t count = countRow<WORDS>(rows + ((iAbove & select) | (jAbove & ~select)), present);
                rowTotal += count;
                s.pairSum[static_cast<std::size_t>(j)] += count;
            }
            s.pairSum[static_cast<std::size_t>(i)] += rowTotal;
            across += rowTotal;
        }
        return across;
    });
}

// Memory order: counts every pair {b, c} of the tree's taxa for c ascending
// and b ascending below it, the order in which the table holds the rows, so
// that the table is read forwards however the taxa lie in the tree. A count
// goes to the pair's leaf positions i < j in the matrix, and to both
// leaves' sums.
template <int WORDS>
__attribute__((always_inline)) inline void countInMemoryOrder(const QuartetTable& table, int x, PuzzleScratch& s)
{
    std::uint64_t present[WORDS];
    std::memcpy(present, s.present.data(), sizeof present);
    const std::size_t leaves = s.ascending.size();
    for (std::size_t ci = 1; ci < leaves; ++ci) {
        const unsigned char* rows = table.rowsBelow(x, s.ascending[ci]);
        const std::size_t at = static_cast<std::size_t>(s.positionOf[ci]);
        std::int64_t total = 0;
        for (std::size_t bi = 0; bi < ci; ++bi) {
            const unsigned char* row = rows + s.columnAt[bi];
            __builtin_prefetch(row + PREFETCH_AHEAD);
            const std::int64_t count = countRow<WORDS>(row, present);
            const std::size_t other = static_cast<std::size_t>(s.positionOf[bi]);
            s.pairCount[std::min(at, other) * leaves + std::max(at, other)] = static_cast<std::uint16_t>(count);
            s.pairSum[other] += count;
            total += count;
        }
        s.pairSum[at] += total;
    }
}

// Then the counts of the pairs that meet at each node from the matrix. The
// leaves under the first child come just before those under the second,
// so each leaf's pairs across are one run of its matrix row.
void sumInside(const PuzzleTree& tree, PuzzleScratch& s)
{
    const std::size_t leaves = s.ascending.size();
    sumAtNodes(tree, s, [&](std::size_t left, std::size_t right) {
        const std::size_t from = static_cast<std::size_t>(s.first[right]);
        const std::size_t to = static_cast<std::size_t>(s.end[right]);
        std::int64_t across = 0;
        for (int i = s.first[left]; i < s.end[left]; ++i) {
            const std::uint16_t* row = &s.pairCount[static_cast<std::size_t>(i) * leaves];
            std::uint32_t rowTotal = 0;
            for (std::size_t j = from; j < to; ++j)
                rowTotal += row[j];
            across += rowTotal;
        }
        return across;
    });
}

template <int WORDS>
__attribute__((always_inline)) inline void countPairs(const PuzzleTree& tree, int x, const QuartetTable& table,
                                                      PuzzleScratch& s)
{
    if (table.taxa() < MEMORY_ORDER_FROM) {
        countInTreeOrder<WORDS>(tree, table.rowsOf(x), s);
    } else {
        countInMemoryOrder<WORDS>(table, x, s);
        sumInside(tree, s);
    }
}

__attribute__((target_clones("popcnt", "default")))
void countPairsOfRows(const PuzzleTree& tree, int x, const QuartetTable& table, int words, PuzzleScratch& s)
{
    switch (words) {
    case 1: countPairs<1>(tree, x, table, s); break;
    case 2: countPairs<2>(tree, x, table, s); break;
    case 3: countPairs<3>(tree, x, table, s); break;
    case 4: countPairs<4>(tree, x, table, s); break;
    case 5: countPairs<5>(tree, x, table, s); break;
    case 6: countPairs<6>(tree, x, table, s); break;
    case 7: countPairs<7>(tree, x, table, s); break;
    default: countPairs<8>(tree, x, table, s); break;
    }
}

// The row offsets of the tree's taxa: the pair b < c lies at the triangle
// of c plus the column of b. In tree order they are kept per leaf position;
// in memory order the columns per entry of `ascending`, with each entry's
// leaf position.
void placeTaxa(const QuartetTable& table, const unsigned char* bytes, PuzzleScratch& s)
{
    const std::size_t leaves = s.leafTaxon.size();
    if (table.taxa() < MEMORY_ORDER_FROM) {
        s.triangleAt.resize(leaves);
        s.columnAt.resize(leaves);
        for (std::size_t i = 0; i < leaves; ++i) {
            s.triangleAt[i] = table.triangleOffset(s.leafTaxon[i]);
            s.columnAt[i] = table.columnOffset(s.leafTaxon[i]);
        }
        return;
    }
    s.ascending.clear();
    for (int taxon = 0; taxon < table.taxa(); ++taxon) {
        if ((bytes[taxon / 8] >> (taxon % 8)) & 1u)
            s.ascending.push_back(taxon);
    }
    s.leafOf.resize(static_cast<std::size_t>(table.taxa()));
    for (std::size_t i = 0; i < leaves; ++i)
        s.leafOf[static_cast<std::size_t>(s.leafTaxon[i])] = static_cast<int>(i);
    s.positionOf.resize(leaves);
    s.columnAt.resize(leaves);
    for (std::size_t k = 0; k < leaves; ++k) {
        s.positionOf[k] = s.leafOf[static_cast<std::size_t>(s.ascending[k])];
        s.columnAt[k] = table.columnOffset(s.ascending[k]);
    }
    s.pairCount.resize(leaves * leaves);
}

} // namespace

void edgePenalties(const PuzzleTree& tree, int x, const QuartetTable& table, PuzzleScratch& s)
{
    rangeLeaves(tree, s);
    const int words = static_cast<int>((table.rowBytes() + 7) / 8);
    const std::size_t leaves = s.leafTaxon.size();

    // The bytes of the present taxa in the layout of a row, so that a row
    // and this mask match word for word on any byte order.
    unsigned char bytes[64] = {};
    for (int taxon : s.leafTaxon)
        bytes[taxon / 8] |= static_cast<unsigned char>(1u << (taxon % 8));
    s.present.resize(8);
    std::memcpy(s.present.data(), bytes, sizeof bytes);
    placeTaxa(table, bytes, s);

    s.pairSum.assign(leaves + 1, 0);
    s.inside.resize(tree.nodes().size());
    countPairsOfRows(tree, x, table, words, s);

    // An edge separates its subtree's leaves from the rest: the pairs it
    // separates are all pairs with one leaf inside, less twice those with
    // both inside.
    std::int64_t running = 0;
    for (std::size_t i = 0; i < leaves; ++i) {
        const std::int64_t sum = s.pairSum[i];
        s.pairSum[i] = running;
        running += sum;
    }
    s.pairSum[leaves] = running;
    s.penalty.resize(tree.nodes().size());
    for (int node : tree.postOrder()) {
        const std::size_t v = static_cast<std::size_t>(node);
        s.penalty[v] = s.pairSum[static_cast<std::size_t>(s.end[v])] - s.pairSum[static_cast<std::size_t>(s.first[v])] -
                       2 * s.inside[v];
    }
}

void puzzleStep(PuzzleTree& tree, int x, const QuartetTable& table, int draw, PuzzleScratch& s)
{
    edgePenalties(tree, x, table, s);
    // The edges are the post-order but for its last two nodes.
    const std::vector<int>& order = tree.postOrder();
    const std::size_t edges = order.size() - 2;
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    unsigned candidates = 0;
    for (std::size_t e = 0; e < edges; ++e) {
        const std::int64_t penalty = s.penalty[static_cast<std::size_t>(order[e])];
        if (penalty < least) {
            least = penalty;
            candidates = 1;
        } else if (penalty == least) {
            ++candidates;
        }
    }
    unsigned skip = static_cast<unsigned>(draw) % candidates;
    for (std::size_t e = 0;; ++e) {
        if (s.penalty[static_cast<std::size_t>(order[e])] == least && skip-- == 0) {
            tree.link(order[e], x);
            return;
        }
    }
}

} // namespace tessaly
