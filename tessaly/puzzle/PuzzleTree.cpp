#include "tessaly/puzzle/PuzzleTree.h"

#include <algorithm>

namespace tessaly {

PuzzleTree::PuzzleTree(const int* best) : leafTaxa_(best, best + 4)
{
    addNode(-1, -1, 0, 4);
    const int first = addNode(ROOT, -1, 0, 2);
    const int second = addNode(ROOT, -1, 2, 4);
    nodes_[ROOT].child[0] = first;
    nodes_[ROOT].child[1] = second;
    for (int side = 0; side < 2; ++side) {
        const int cherry = side == 0 ? first : second;
        for (int c = 0; c < 2; ++c) {
            const int leaf = 2 * side + c;
            nodes_[static_cast<std::size_t>(cherry)].child[c] = addNode(cherry, best[leaf], leaf, leaf + 1);
        }
    }
    postOrder_ = {3, 4, first, 5, 6, second, ROOT};
}

int PuzzleTree::addNode(int parent, int taxon, int first, int end)
{
    Node node;
    node.parent = parent;
    node.taxon = taxon;
    nodes_.push_back(node);
    firstLeaf_.push_back(first);
    endLeaf_.push_back(end);
    return static_cast<int>(nodes_.size()) - 1;
}

void PuzzleTree::link(int node, int taxon)
{
    linkAt(static_cast<std::size_t>(std::find(postOrder_.begin(), postOrder_.end(), node) - postOrder_.begin()), taxon);
}

void PuzzleTree::linkAt(std::size_t position, int taxon)
{
    const int node = postOrder_[position];
    const int parent = nodes_[static_cast<std::size_t>(node)].parent;
    // The new leaf takes the position after the node's leaves: the later
    // ones move up by one, and so do the ends of the subtrees that hold the
    // node; those that end with it are the parent and its ancestors up to
    // the first that ends later, which the shift took along.
    const int at = endLeaf_[static_cast<std::size_t>(node)];
    for (int& first : firstLeaf_)
        first += first >= at ? 1 : 0;
    for (int& end : endLeaf_)
        end += end > at ? 1 : 0;
    for (int up = parent; up >= 0 && endLeaf_[static_cast<std::size_t>(up)] == at;
         up = nodes_[static_cast<std::size_t>(up)].parent)
        endLeaf_[static_cast<std::size_t>(up)] = at + 1;
    leafTaxa_.insert(leafTaxa_.begin() + at, taxon);

    const int inner = addNode(parent, -1, firstLeaf_[static_cast<std::size_t>(node)], at + 1);
    const int leaf = addNode(inner, taxon, at, at + 1);
    Node& above = nodes_[static_cast<std::size_t>(parent)];
    above.child[above.child[0] == node ? 0 : 1] = inner;
    nodes_[static_cast<std::size_t>(inner)].child[0] = node;
    nodes_[static_cast<std::size_t>(inner)].child[1] = leaf;
    nodes_[static_cast<std::size_t>(node)].parent = inner;
    // The new leaf and node follow the split node's subtree, which ends
    // with the node itself.
    const auto after = postOrder_.begin() + static_cast<std::ptrdiff_t>(position) + 1;
    postOrder_.insert(after, {leaf, inner});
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
