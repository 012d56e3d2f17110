#pragma once

#include "tessaly/puzzle/PuzzleTree.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly {

// A step's penalties from the sums of its pairs' counts over the leaf
// positions in text order: with S(i, j) what the pair of the leaves at
// positions i < j adds to every edge that separates them, sums[a * stride +
// b] for a <= b holds the sum of S(i, j) over i < a and j < b, of which a
// row a + 1 is row a plus the running sums of leaf a's pairs with the
// leaves after it. Below the diagonal the rows are not read.

// A row of the sums spans a whole number of 16-lane vectors.
inline std::size_t sumsStride(std::size_t leaves)
{
    return (leaves + 16) / 16 * 16;
}

// The sums from the pairs' values, pairs[i * leaves + j] for the leaf
// positions i < j (the rest is not read), which become the running sums of
// their rows on the way: first each row's running sums, in which no row
// waits for another, then each row of the sums is the row above plus them,
// an add the compiler does in vectors.
template <typename Sum>
void sumOverLeafOrder(std::size_t leaves, std::int32_t* pairs, Sum* sums)
{
    for (std::size_t a = 0; a < leaves; ++a) {
        std::int32_t* row = pairs + a * leaves;
        std::int32_t running = 0;
        for (std::size_t j = a + 1; j < leaves; ++j) {
            running += row[j];
            row[j] = running;
        }
    }
    const std::size_t stride = sumsStride(leaves);
    std::fill(sums, sums + stride, Sum(0));
    const Sum* above = sums;
    for (std::size_t a = 0; a < leaves; ++a, above += stride) {
        Sum* below = sums + (a + 1) * stride;
        const std::int32_t* running = pairs + a * leaves;
        below[a + 1] = above[a + 1];
        for (std::size_t j = a + 1; j < leaves; ++j)
            below[j + 1] = above[j + 1] + running[j];
    }
}

// An edge separates the leaves [f, e) of its subtree from the rest; with
// P the sums, the pairs it separates count P[f][e] - P[f][f] with the
// smaller leaf before f, and P[e][m] - P[e][e] - P[f][m] + P[f][e] with it
// inside: 2 P[f][e] + ending[e] - starting[f], with the leaf positions'
// terms taken once. Writes every edge's penalty, in edge order, to
// `penalty` (room for the edges; ending and starting, for the leaves and
// one more) and returns the least of them.
template <typename Sum>
std::int64_t penaltiesFromSums(const PuzzleTree& tree, const Sum* sums, std::int64_t* ending, std::int64_t* starting,
                               std::int64_t* penalty)
{
    const std::size_t leaves = tree.leafTaxa().size();
    const std::size_t stride = sumsStride(leaves);
    for (std::size_t a = 0; a <= leaves; ++a) {
        const Sum* row = sums + a * stride;
        ending[a] = std::int64_t(row[leaves]) - row[a];
        starting[a] = std::int64_t(row[leaves]) + row[a];
    }
    const int* firsts = tree.firstLeaf().data();
    const int* ends = tree.endLeaf().data();
    std::int64_t least = INT64_MAX;
    for (std::size_t k = 0; k < tree.edgeCount(); ++k) {
        const std::size_t f = static_cast<std::size_t>(firsts[k]);
        const std::size_t e = static_cast<std::size_t>(ends[k]);
        penalty[k] = 2 * std::int64_t(sums[f * stride + e]) + ending[e] - starting[f];
        least = std::min(least, penalty[k]);
    }
    return least;
}

} // namespace tessaly
