#include "tests/reference/WeightedPenalties.h"

#include <algorithm>
#include <stdexcept>

namespace tessaly::reference {

namespace {

int leafOf(const PuzzleTree& tree, int taxon)
{
    const auto& nodes = tree.nodes();
    for (std::size_t v = 0; v < nodes.size(); ++v)
        if (nodes[v].taxon == taxon)
            return static_cast<int>(v);
    throw std::logic_error("taxon not in the tree");
}

// A node's edge index: its place in the post-order; the root's second child
// shares the edge of its first.
std::size_t edgeOf(const PuzzleTree& tree, int node)
{
    if (node == tree.nodes()[PuzzleTree::ROOT].child[1])
        node = tree.nodes()[PuzzleTree::ROOT].child[0];
    const std::vector<int>& order = tree.postOrder();
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), node) - order.begin());
}

} // namespace

std::vector<std::size_t> pathEdges(const PuzzleTree& tree, int b, int c)
{
    const auto& nodes = tree.nodes();
    std::vector<int> above;
    for (int v = leafOf(tree, b); v >= 0; v = nodes[static_cast<std::size_t>(v)].parent)
        above.push_back(v);
    std::vector<std::size_t> edges;
    int v = leafOf(tree, c);
    for (; std::find(above.begin(), above.end(), v) == above.end(); v = nodes[static_cast<std::size_t>(v)].parent)
        edges.push_back(edgeOf(tree, v));
    for (int u : above) {
        if (u == v)
            break;
        edges.push_back(edgeOf(tree, u));
    }
    // Through the root the edge between its children is met from both sides.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

} // namespace tessaly::reference
