#pragma once

#include "tessaly/cpu/InstructionSet.h"
#include "tessaly/puzzle/PuzzleTree.h"
#include "tessaly/quartet/QuartetTable.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// Tables of this many taxa or more are read in the order the rows lie in
// memory; smaller ones are read in tree order, which saves a pass: at 110
// and 120 taxa a tree costs about 0.6 of the memory order's time, and the
// tree order's rows of two words hold at most 127 taxa.
constexpr int MEMORY_ORDER_FROM = 128;

// Working storage of the puzzling step, kept from step to step so that a
// step allocates nothing once the tree has reached its size. One per thread.
// Aligned to a cache line of its own, so that threads do not slow each
// other down by writing next to one another.
struct alignas(64) PuzzleScratch {
    std::vector<std::size_t> triangleAt; // the taxa's row offsets (in tree order per leaf position,
    std::vector<std::size_t> columnAt;   //   in memory order columns per entry of ascending)
    std::vector<int> leafOf;             // per taxon of the tree: its leaf position
    std::vector<int> ascending;          // the tree's taxa, ascending
    std::vector<int> positionOf;         // per entry of ascending: its leaf position
    std::vector<std::uint16_t> pairCount;  // leaves x leaves: a pair's count at (its larger taxon's leaf, the other), else 0
    std::vector<std::int64_t> inside;    // per node: the pair counts within its subtree
    std::vector<std::int64_t> pairSum;   // per leaf position, then its prefix sums
    std::vector<std::int64_t> penalty;   // per edge, in edge order: its penalty
    std::vector<std::uint64_t> present;  // the tree's taxa, one bit each
    std::vector<std::int32_t> prefix;    // leaves + 1 rows: sums of the pair counts in tree order
    std::vector<std::int64_t> ending, starting;  // per leaf position: its terms of an edge's penalty
    // The kernels' instruction set: every set counts the same; the vector
    // one takes eight pairs at a time for a table below MEMORY_ORDER_FROM
    // taxa, a row in one load for a larger one.
    InstructionSet set = fastestInstructionSet();

    // Memory a scratch takes at most for a table of n taxa: a few dozen
    // bytes per taxon, and a square of n x n counts or sums.
    static unsigned long long bytesFor(int n);
};

// Computes into scratch.penalty, for every edge of the tree in edge order
// (the post-order but for its last two nodes), the number of triples
// {a, b, c} of the tree's taxa whose quartet with the new taxon x pairs x
// with a while the edge lies on the path between b and c: inserting x there
// would contradict that quartet. All edges at once: for every pair {b, c}
// the count of such a is one popcount, and an edge's penalty is the sum
// over the pairs it separates: from sums of the counts over the leaf order
// for a table that lies in the cache, else with the rows read in the order
// in which the table holds them and the sums gathered in one post-order
// pass. Returns the least penalty.
std::int64_t edgePenalties(const PuzzleTree& tree, int x, const QuartetTable& table, PuzzleScratch& scratch);

// Inserts taxon x into the tree on an edge of least penalty: among those
// edges, in edge order, the one at position draw modulo their number.
void puzzleStep(PuzzleTree& tree, int x, const QuartetTable& table, int draw, PuzzleScratch& scratch);

// The steps of taxa[0], ..., taxa[count - 1] in turn, each with its draw:
// the scratch keeps what one step leaves for the next.
void puzzleSteps(PuzzleTree& tree, const int* taxa, const int* draws, std::size_t count, const QuartetTable& table,
                 PuzzleScratch& scratch);

// The edge a step inserts its taxon on: among the first `edges` penalties,
// whose least is `least`, in edge order, the one at position draw modulo
// the number of edges that have it.
std::size_t leastPenaltyEdge(InstructionSet set, const std::vector<std::int64_t>& penalty, std::size_t edges,
                             std::int64_t least, int draw);

} // namespace tessaly
