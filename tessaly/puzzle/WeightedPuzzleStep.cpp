#include "tessaly/puzzle/WeightedPuzzleStep.h"

#include "tessaly/puzzle/PairSums.h"
#include "tessaly/puzzle/PuzzleStep.h"
#include "tessaly/puzzle/WeightSums.h"

namespace tessaly {

namespace {

// Bytes past a row's end that a kernel may read from the tree's mask.
constexpr std::size_t PRESENT_PADDING = 64;

// The tree's taxa as a mask over a row, and ascending with their rows'
// offsets and leaf positions.
void placeTaxa(const PuzzleTree& tree, const QuartetWeights& weights, WeightedPuzzleScratch& s)
{
    const std::vector<int>& taxa = tree.leafTaxa();
    const std::size_t leaves = taxa.size();
    s.present.assign(weights.rowBytes() + PRESENT_PADDING, 0);
    s.positionOf.assign(static_cast<std::size_t>(weights.taxa()), -1);
    for (std::size_t i = 0; i < leaves; ++i) {
        s.present[static_cast<std::size_t>(taxa[i] / 2)] |= static_cast<unsigned char>(0xf << (4 * (taxa[i] % 2)));
        s.positionOf[static_cast<std::size_t>(taxa[i])] = static_cast<int>(i);
    }
    // positionOf, by taxon so far, becomes per entry of ascending, in
    // place: entry k is written only once taxon k has been read. Every
    // taxon is written and only those of the tree advance k, with no
    // branch on which they are.
    const std::size_t n = static_cast<std::size_t>(weights.taxa());
    s.ascending.resize(n);
    s.triangleOf.resize(n);
    s.columnOf.resize(n);
    std::size_t k = 0;
    for (std::size_t taxon = 0; taxon < n; ++taxon) {
        const int position = s.positionOf[taxon];
        s.ascending[k] = static_cast<int>(taxon);
        s.triangleOf[k] = weights.triangleOffset(static_cast<int>(taxon));
        s.columnOf[k] = weights.columnOffset(static_cast<int>(taxon));
        s.positionOf[k] = position;
        k += position >= 0 ? 1 : 0;
    }
    s.ascending.resize(leaves);
    s.triangleOf.resize(leaves);
    s.columnOf.resize(leaves);
    s.positionOf.resize(leaves);
    s.pairSums.resize(leaves * leaves);
    s.prefix.resize(sumsStride(leaves) * (leaves + 1));
}

} // namespace

unsigned long long WeightedPuzzleScratch::bytesFor(int n)
{
    // Per taxon one int, two offsets, half a byte of the mask, two terms and
    // two edges' penalties: 69 bytes, counted as 72, and one int more for the
    // positions by taxon; twice that as vectors grow; the mask's padding
    // and the vectors' own blocks; the pairs' sums and their sums over the
    // leaf order, twice as they grow.
    const unsigned long long taxa = static_cast<unsigned long long>(n);
    const unsigned long long squares =
        taxa * taxa * sizeof(std::int32_t) + (taxa + 1) * sumsStride(taxa) * sizeof(std::int64_t);
    return 2 * 80 * taxa + PRESENT_PADDING + 9 * 32 + 2 * squares;
}

std::int64_t weightedEdgePenalties(const PuzzleTree& tree, int x, const QuartetWeights& weights,
                                   WeightedPuzzleScratch& s)
{
    placeTaxa(tree, weights, s);
    WeightSumRun run;
    run.rows = weights.rowsOf(x);
    run.rowBytes = weights.rowBytes();
    run.leaves = s.ascending.size();
    run.triangleOf = s.triangleOf.data();
    run.columnOf = s.columnOf.data();
    run.positionOf = s.positionOf.data();
    run.present = s.present.data();
    run.pairSums = s.pairSums.data();
    sumWeights(s.set, run);
    sumOverLeafOrder(run.leaves, s.pairSums.data(), s.prefix.data());
    s.ending.resize(run.leaves + 1);
    s.starting.resize(run.leaves + 1);
    s.penalty.resize(tree.edgeCount());
    return penaltiesFromSums(tree, s.prefix.data(), s.ending.data(), s.starting.data(), s.penalty.data());
}

void weightedPuzzleStep(PuzzleTree& tree, int x, const QuartetWeights& weights, int draw, WeightedPuzzleScratch& s)
{
    const std::int64_t least = weightedEdgePenalties(tree, x, weights, s);
    tree.linkAt(leastPenaltyEdge(s.set, s.penalty, tree.edgeCount(), least, draw), x);
}

} // namespace tessaly
