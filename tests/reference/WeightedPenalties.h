#pragma once

// The straightforward weighted penalties of a step, held against the
// engine's: one path walk per topology of every quartet of the new taxon
// with a triple of the tree's taxa.

#include "tessaly/puzzle/PuzzleTree.h"

#include <cstddef>
#include <vector>

namespace tessaly::reference {

// The edges, by their index in edge order, on the path between the leaves
// of taxa b and c of the tree.
std::vector<std::size_t> pathEdges(const PuzzleTree& tree, int b, int c);

// Per edge in edge order, the sum over the triples {a, b, c} of the tree's
// taxa of the weight weightOf(x, a, b, c) of each topology xa | bc whose
// b-c path holds the edge: for every pair {b, c}, its path walked once and
// every other taxon a of the tree taken as x's partner.
template <typename Weight, typename WeightOf>
std::vector<Weight> weightedPenalties(const PuzzleTree& tree, int x, WeightOf weightOf)
{
    const std::vector<int>& taxa = tree.leafTaxa();
    std::vector<Weight> penalty(tree.postOrder().size() - 2, Weight(0));
    for (int b : taxa)
        for (int c : taxa) {
            if (b >= c)
                continue;
            Weight pair(0);
            for (int a : taxa)
                if (a != b && a != c)
                    pair += weightOf(x, a, b, c);
            for (std::size_t edge : pathEdges(tree, b, c))
                penalty[edge] += pair;
        }
    return penalty;
}

} // namespace tessaly::reference
