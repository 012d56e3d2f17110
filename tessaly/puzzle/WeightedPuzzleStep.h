#pragma once

#include "tessaly/cpu/InstructionSet.h"
#include "tessaly/puzzle/PuzzleTree.h"
#include "tessaly/quartet/QuartetWeights.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// Working storage of the weighted step, kept from step to step so that a
// step allocates nothing once the tree has reached its size. One per
// thread, on a cache line of its own.
struct alignas(64) WeightedPuzzleScratch {
    std::vector<int> ascending;                     // the tree's taxa, ascending
    std::vector<std::size_t> triangleOf, columnOf;  // per entry of ascending: its rows' offsets
    std::vector<int> positionOf;                    // per entry of ascending: its leaf position
    std::vector<unsigned char> present;             // per taxon 4 bits, as a row has them: 0xf in the tree
    std::vector<std::int32_t> pairSums;             // leaves x leaves: a pair's sum at (first leaf, other)
    std::vector<std::int64_t> prefix;               // leaves + 1 rows: sums of the pairs' sums in tree order
    std::vector<std::int64_t> ending, starting;     // per leaf position: its terms of an edge's penalty
    std::vector<std::int64_t> penalty;              // per edge, in edge order: its penalty
    InstructionSet set = fastestInstructionSet();

    // Memory a scratch takes at most for weights of n taxa: squares of
    // n x n sums, and a few dozen bytes per taxon.
    static unsigned long long bytesFor(int n);
};

// Computes into scratch.penalty, for every edge of the tree in edge order,
// the sum over the triples {a, b, c} of the tree's taxa of the kept
// weights of the topologies of {x, a, b, c} that inserting x on the edge
// would contradict: the topology xa | bc for every edge on the path between
// b and c. All edges at once: for every pair {b, c} the weights of xa | bc
// summed over the tree's a are one row, read in the order the weights hold
// them, and an edge's penalty is the sum over the pairs it separates, from
// sums over the leaf order. Returns the least penalty.
std::int64_t weightedEdgePenalties(const PuzzleTree& tree, int x, const QuartetWeights& weights,
                                   WeightedPuzzleScratch& scratch);

// Inserts taxon x into the tree on an edge of least weighted penalty:
// among those edges, in edge order, the one at position draw modulo their
// number, as the unweighted step chooses.
void weightedPuzzleStep(PuzzleTree& tree, int x, const QuartetWeights& weights, int draw,
                        WeightedPuzzleScratch& scratch);

} // namespace tessaly
