#include "tessaly/puzzle/PuzzleTree.h"

#include <algorithm>

namespace tessaly {

PuzzleTree::PuzzleTree(const int* best)
{
    addNode(-1, -1);
    const int first = addNode(ROOT, -1);
    const int second = addNode(ROOT, -1);
    nodes_[ROOT].child[0] = first;
    nodes_[ROOT].child[1] = second;
    for (int side = 0; side < 2; ++side) {
        const int cherry = side == 0 ? first : second;
        for (int c = 0; c < 2; ++c)
            nodes_[static_cast<std::size_t>(cherry)].child[c] = addNode(cherry, best[2 * side + c]);
    }
    postOrder_ = {3, 4, first, 5, 6, second, ROOT};
}

int PuzzleTree::addNode(int parent, int taxon)
{
    Node node;
    node.parent = parent;
    node.taxon = taxon;
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size()) - 1;
}

void PuzzleTree::link(int node, int taxon)
{
    const int parent = nodes_[static_cast<std::size_t>(node)].parent;
    const int inner = addNode(parent, -1);
    const int leaf = addNode(inner, taxon);
    Node& above = nodes_[static_cast<std::size_t>(parent)];
    above.child[above.child[0] == node ? 0 : 1] = inner;
    nodes_[static_cast<std::size_t>(inner)].child[0] = node;
    nodes_[static_cast<std::size_t>(inner)].child[1] = leaf;
    nodes_[static_cast<std::size_t>(node)].parent = inner;
    // The new leaf and node follow the split node's subtree, which ends
    // with the node itself.
    const auto at = std::find(postOrder_.begin(), postOrder_.end(), node) + 1;
    postOrder_.insert(at, {leaf, inner});
}

void PuzzleTree::appendNewick(int node, std::string& text) const
{
    // The depth is at most the taxon count, so recursion is safe here.
    const Node& at = nodes_[static_cast<std::size_t>(node)];
    if (at.taxon >= 0) {
        text += std::to_string(at.taxon);
    } else {
        text += '(';
        appendNewick(at.child[0], text);
        text += ',';
        appendNewick(at.child[1], text);
        text += ')';
    }
    if (hasEdge(node))
        text += ":1";
}

std::string PuzzleTree::newick() const
{
    std::string text;
    text.reserve(nodes_.size() * 6);
    appendNewick(ROOT, text);
    return text;
}

} // namespace tessaly
