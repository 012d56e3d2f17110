#include "tessaly/puzzle/PuzzleStep.h"

#include "tessaly/puzzle/PairCounts.h"
#include "tessaly/puzzle/PairSums.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

namespace {

// Sums into s.inside, at every inner node, the counts of the pairs that
// meet there (one leaf under each child) and of those below; each pair of
// leaves meets at exactly one node. across(leftFrom, rightFrom, rightTo)
// gives the counts of the pairs that meet at the node whose children hold
// the leaves [leftFrom, rightFrom) and [rightFrom, rightTo).
template <typename Across>
__attribute__((always_inline)) inline void sumAtNodes(const PuzzleTree& tree, PuzzleScratch& s, Across across)
{
    const auto& nodes = tree.nodes();
    const std::vector<int>& order = tree.postOrder();
    const std::vector<int>& first = tree.firstLeaf();
    const std::vector<int>& end = tree.endLeaf();
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t node = static_cast<std::size_t>(order[k]);
        const PuzzleTree::Node& at = nodes[node];
        if (at.taxon >= 0) {
            s.inside[node] = 0;
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(at.child[0]);
        const std::size_t right = static_cast<std::size_t>(at.child[1]);
        // The second child's subtree ends just before its parent, and
        // starts where the first child's ends.
        s.inside[node] = s.inside[left] + s.inside[right] +
                         across(static_cast<std::size_t>(first[k]), static_cast<std::size_t>(first[k - 1]),
                                static_cast<std::size_t>(end[k]));
    }
}

// The tree's taxa, one bit each, into s.present in the layout of a row, so
// that a row and the mask match word for word on any byte order. The taxa
// lie below 64 WORDS: each is or-ed into every word, where it lands in one,
// so that the words stay in registers (the tree order's two words for a
// table below 128 taxa).
template <int WORDS>
void markTaxa(const std::vector<int>& taxa, PuzzleScratch& s)
{
    std::uint64_t word[WORDS] = {};
    for (int taxon : taxa) {
        const std::uint64_t bit = std::uint64_t(1) << (taxon % 64);
        for (int w = 0; w < WORDS; ++w)
            word[w] |= taxon / 64 == w ? bit : 0;
    }
    unsigned char bytes[64] = {};
    for (int k = 0; k < 8 * WORDS; ++k)
        bytes[k] = static_cast<unsigned char>(word[k / 8] >> (8 * (k % 8)));
    s.present.resize(8);
    std::memcpy(s.present.data(), bytes, sizeof bytes);
}

// The row offsets of the tree's leaves in tree order (the pair b < c lies
// at the triangle of c plus the column of b), and the tree's taxa, which
// lie below 128.
void placeLeaves(const PuzzleTree& tree, const QuartetTable& table, PuzzleScratch& s)
{
    const std::vector<int>& taxa = tree.leafTaxa();
    s.triangleAt.resize(taxa.size());
    s.columnAt.resize(taxa.size());
    for (std::size_t i = 0; i < taxa.size(); ++i) {
        s.triangleAt[i] = table.triangleOffset(taxa[i]);
        s.columnAt[i] = table.columnOffset(taxa[i]);
    }
    markTaxa<2>(taxa, s);
}

// After a step put `taxon` in at leaf position `at`: its offsets there,
// the others' moved up, and its bit. The columns' entries past the leaves
// stay whatever columns they held (the kernels read those and drop them).
void placeNewLeaf(int taxon, std::size_t at, const QuartetTable& table, PuzzleScratch& s)
{
    for (std::vector<std::size_t>* offsets : {&s.triangleAt, &s.columnAt}) {
        offsets->push_back(0);
        std::copy_backward(offsets->begin() + static_cast<std::ptrdiff_t>(at), offsets->end() - 1, offsets->end());
    }
    s.triangleAt[at] = table.triangleOffset(taxon);
    s.columnAt[at] = table.columnOffset(taxon);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(s.present.data());
    bytes[taxon / 8] = static_cast<unsigned char>(bytes[taxon / 8] | 1u << (taxon % 8));
}

// The tree order's sums for `leaves` leaves start from a row of zeros.
void clearFirstRow(std::size_t leaves, PuzzleScratch& s)
{
    const std::size_t stride = sumsStride(leaves);
    if (s.prefix.size() < stride * (leaves + 1))
        s.prefix.resize(stride * (leaves + 1));
    std::fill(s.prefix.begin(), s.prefix.begin() + static_cast<std::ptrdiff_t>(stride), 0);
}

// In tree order, the penalties of a tree whose leaves' offsets and taxa
// are placed; returns the least.
std::int64_t penaltiesInTreeOrder(const PuzzleTree& tree, int x, const QuartetTable& table, PuzzleScratch& s)
{
    const std::size_t leaves = tree.leafTaxa().size();
    clearFirstRow(leaves, s);
    countInTreeOrder(s.set, static_cast<int>((table.rowBytes() + 7) / 8), table.mirrored(), tree.leafTaxa(),
                     table.rowsOf(x), s);
    return penaltiesFromSums(tree, s.prefix.data(), s.ending.data(), s.starting.data(), s.penalty.data());
}

// Then the counts of the pairs that meet at each node from the matrix. The
// leaves under the first child come just before those under the second,
// so each leaf's pairs across are one run of its matrix row; a pair's count
// is in one of its two leaves' rows, the other place holds zero.
void sumInside(const PuzzleTree& tree, PuzzleScratch& s)
{
    const std::size_t leaves = s.ascending.size();
    // The counts in the rows [rowFrom, rowTo) and the columns [from, to).
    auto block = [&](std::size_t rowFrom, std::size_t rowTo, std::size_t from, std::size_t to) {
        std::int64_t sum = 0;
        for (std::size_t i = rowFrom; i < rowTo; ++i) {
            const std::uint16_t* row = &s.pairCount[i * leaves];
            std::uint32_t rowTotal = 0;
            for (std::size_t j = from; j < to; ++j)
                rowTotal += row[j];
            sum += rowTotal;
        }
        return sum;
    };
    sumAtNodes(tree, s, [&](std::size_t leftFrom, std::size_t rightFrom, std::size_t rightTo) {
        return block(leftFrom, rightFrom, rightFrom, rightTo) + block(rightFrom, rightTo, leftFrom, rightFrom);
    });
}

// The row offsets of the tree's taxa in memory order: the pair b < c lies
// at the triangle of c plus the column of b; the columns are kept per entry
// of `ascending`, with each entry's leaf position.
void placeTaxa(const PuzzleTree& tree, const QuartetTable& table, PuzzleScratch& s)
{
    const std::vector<int>& taxa = tree.leafTaxa();
    const std::size_t leaves = taxa.size();
    markTaxa<8>(taxa, s);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s.present.data());
    s.ascending.clear();
    for (int taxon = 0; taxon < table.taxa(); ++taxon) {
        if ((bytes[taxon / 8] >> (taxon % 8)) & 1u)
            s.ascending.push_back(taxon);
    }
    s.leafOf.resize(static_cast<std::size_t>(table.taxa()));
    for (std::size_t i = 0; i < leaves; ++i)
        s.leafOf[static_cast<std::size_t>(taxa[i])] = static_cast<int>(i);
    s.positionOf.resize(leaves);
    s.columnAt.resize(leaves);
    for (std::size_t k = 0; k < leaves; ++k) {
        s.positionOf[k] = s.leafOf[static_cast<std::size_t>(s.ascending[k])];
        s.columnAt[k] = table.columnOffset(s.ascending[k]);
    }
    s.pairCount.assign(leaves * leaves, 0);
}

} // namespace

unsigned long long PuzzleScratch::bytesFor(int n)
{
    // Per node (2n at most) two 64-bit counts, per taxon three ints and
    // five 64-bit words: 84 bytes a taxon, counted as 88, twice that as
    // vectors grow; the present taxa's bits and the vectors' own blocks. Then the
    // sums over the leaf order of a small table, twice as they grow, or the
    // pair matrix, made at its size.
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    const unsigned long long square = n < MEMORY_ORDER_FROM ? 2 * taxa * sumsStride(taxa) * sizeof(std::int32_t)
                                                            : taxa * taxa * sizeof(std::uint16_t);
    return 2 * 88 * taxa + 64 + 13 * 32 + square;
}

std::int64_t edgePenalties(const PuzzleTree& tree, int x, const QuartetTable& table, PuzzleScratch& s)
{
    const std::size_t leaves = tree.leafTaxa().size();
    const std::size_t edges = tree.edgeCount();
    s.penalty.resize(edges);
    if (table.taxa() < MEMORY_ORDER_FROM) {
        s.ending.resize(leaves + 1);
        s.starting.resize(leaves + 1);
        placeLeaves(tree, table, s);
        return penaltiesInTreeOrder(tree, x, table, s);
    }

    placeTaxa(tree, table, s);
    s.pairSum.assign(leaves + 1, 0);
    s.inside.resize(tree.nodes().size());
    countInMemoryOrder(s.set, table, x, s);
    sumInside(tree, s);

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
    const std::vector<int>& order = tree.postOrder();
    const std::vector<int>& first = tree.firstLeaf();
    const std::vector<int>& end = tree.endLeaf();
    std::int64_t least = INT64_MAX;
    for (std::size_t k = 0; k < edges; ++k) {
        s.penalty[k] = s.pairSum[static_cast<std::size_t>(end[k])] - s.pairSum[static_cast<std::size_t>(first[k])] -
                       2 * s.inside[static_cast<std::size_t>(order[k])];
        least = std::min(least, s.penalty[k]);
    }
    return least;
}

std::size_t leastPenaltyEdge(InstructionSet set, const std::vector<std::int64_t>& penalty, std::size_t edges,
                             std::int64_t least, int draw)
{
    return leastEdge(set, penalty.data(), edges, least, static_cast<unsigned>(draw));
}

void puzzleStep(PuzzleTree& tree, int x, const QuartetTable& table, int draw, PuzzleScratch& s)
{
    puzzleSteps(tree, &x, &draw, 1, table, s);
}

void puzzleSteps(PuzzleTree& tree, const int* taxa, const int* draws, std::size_t count, const QuartetTable& table,
                 PuzzleScratch& s)
{
    if (count == 0)
        return;
    if (table.taxa() >= MEMORY_ORDER_FROM) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::int64_t least = edgePenalties(tree, taxa[k], table, s);
            tree.linkAt(leastPenaltyEdge(s.set, s.penalty, tree.edgeCount(), least, draws[k]), taxa[k]);
        }
        return;
    }
    // The tree order's inputs are kept from step to step: sized once for
    // the last step, the leaves placed once, then each new leaf put in.
    const std::size_t last = tree.leafTaxa().size() + count - 1;
    s.penalty.resize(2 * last - 3);
    s.ending.resize(last + 1);
    s.starting.resize(last + 1);
    s.prefix.resize(sumsStride(last) * (last + 1));
    placeLeaves(tree, table, s);
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t least = penaltiesInTreeOrder(tree, taxa[k], table, s);
        const std::size_t edge = leastPenaltyEdge(s.set, s.penalty, tree.edgeCount(), least, draws[k]);
        const std::size_t at = static_cast<std::size_t>(tree.endLeaf()[edge]);
        tree.linkAt(edge, taxa[k]);
        placeNewLeaf(taxa[k], at, table, s);
    }
}

} // namespace tessaly
