#pragma once

#include "simulate/ModelTree.h"

#include <map>

namespace tessaly::simulate {

// Sum of the branch lengths on the path between two nodes of a model tree.
inline double pathLength(const ModelTree& tree, int from, int to)
{
    std::map<int, double> above;  // ancestors of `from` (itself included) with their distance
    double distance = 0;
    for (int node = from; node >= 0; node = tree.nodes[node].parent) {
        above[node] = distance;
        distance += tree.nodes[node].length;
    }
    distance = 0;
    int node = to;
    for (; above.count(node) == 0; node = tree.nodes[node].parent)
        distance += tree.nodes[node].length;
    return distance + above[node];
}

} // namespace tessaly::simulate
