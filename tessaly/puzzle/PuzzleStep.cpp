#include "tessaly/puzzle/PuzzleStep.h"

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

// Sums, at every inner node, the pair counts of the pairs that meet there
// (one leaf under each child); each pair of leaves meets at exactly one
// node. WORDS is the number of 64-bit words a table row spans.
template <int WORDS>
__attribute__((always_inline)) inline void sumPairs(const PuzzleTree& tree, const unsigned char* rows,
                                                    PuzzleScratch& s)
{
    std::uint64_t present[WORDS];
    std::memcpy(present, s.present.data(), sizeof present);
    const auto& nodes = tree.nodes();
    for (int node : tree.postOrder()) {
        const PuzzleTree::Node& at = nodes[static_cast<std::size_t>(node)];
        if (at.taxon >= 0) {
            s.inside[static_cast<std::size_t>(node)] = 0;
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(at.child[0]);
        const std::size_t right = static_cast<std::size_t>(at.child[1]);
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
                const unsigned char* row = rows + ((iAbove & select) | (jAbove & ~select));
                std::int64_t count = 0;
                for (int w = 0; w < WORDS; ++w) {
                    std::uint64_t word;
                    std::memcpy(&word, row + 8 * w, sizeof word);
                    count += __builtin_popcountll(word & present[w]);
                }
                rowTotal += count;
                s.pairSum[static_cast<std::size_t>(j)] += count;
            }
            s.pairSum[static_cast<std::size_t>(i)] += rowTotal;
            across += rowTotal;
        }
        s.inside[static_cast<std::size_t>(node)] = s.inside[left] + s.inside[right] + across;
    }
}

__attribute__((target_clones("popcnt", "default")))
void sumPairsOfRows(const PuzzleTree& tree, const unsigned char* rows, int words, PuzzleScratch& s)
{
    switch (words) {
    case 1: sumPairs<1>(tree, rows, s); break;
    case 2: sumPairs<2>(tree, rows, s); break;
    case 3: sumPairs<3>(tree, rows, s); break;
    case 4: sumPairs<4>(tree, rows, s); break;
    case 5: sumPairs<5>(tree, rows, s); break;
    case 6: sumPairs<6>(tree, rows, s); break;
    case 7: sumPairs<7>(tree, rows, s); break;
    default: sumPairs<8>(tree, rows, s); break;
    }
}

} // namespace

void edgePenalties(const PuzzleTree& tree, int x, const QuartetTable& table, PuzzleScratch& s)
{
    rangeLeaves(tree, s);
    const std::size_t rowBytes = table.rowBytes();
    const int words = static_cast<int>((rowBytes + 7) / 8);
    const std::size_t leaves = s.leafTaxon.size();

    // The bytes of the present taxa in the layout of a row, so that a row
    // and this mask match word for word on any byte order.
    unsigned char bytes[64] = {};
    // The row offsets of each leaf's taxon: the pair b < c is at
    // triangleAt of c plus columnAt of b.
    s.triangleAt.resize(leaves);
    s.columnAt.resize(leaves);
    for (std::size_t i = 0; i < leaves; ++i) {
        const std::size_t taxon = static_cast<std::size_t>(s.leafTaxon[i]);
        bytes[taxon / 8] |= static_cast<unsigned char>(1u << (taxon % 8));
        s.triangleAt[i] = taxon * (taxon - 1) / 2 * rowBytes;
        s.columnAt[i] = taxon * rowBytes;
    }
    s.present.resize(8);
    std::memcpy(s.present.data(), bytes, sizeof bytes);

    s.pairSum.assign(leaves + 1, 0);
    s.inside.resize(tree.nodes().size());
    sumPairsOfRows(tree, table.row(x, 0, 1), words, s);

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
