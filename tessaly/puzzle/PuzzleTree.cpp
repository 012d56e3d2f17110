#include "tessaly/puzzle/PuzzleTree.h"

#include <algorithm>

namespace tessaly {

PuzzleTree::PuzzleTree(const int* best)
{
    restart(best);
}

void PuzzleTree::restart(const int* best)
{
    nodes_.clear();
    leafTaxa_.assign(best, best + 4);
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
    postOrder_.assign({3, 4, first, 5, 6, second, ROOT});
    firstLeaf_.assign({0, 1, 0, 2, 3, 2, 0});
    endLeaf_.assign({1, 2, 2, 3, 4, 4, 4});
}

int PuzzleTree::addNode(int parent, int taxon)
{
    // Made in place: a node made aside and copied in is written in parts
    // and read whole, which waits for the parts to reach the cache.
    Node& node = nodes_.emplace_back();
    node.parent = parent;
    node.taxon = taxon;
    return static_cast<int>(nodes_.size()) - 1;
}

void PuzzleTree::linkAt(std::size_t position, int taxon)
{
    const int node = postOrder_[position];
    const int parent = nodes_[static_cast<std::size_t>(node)].parent;
    const int first = firstLeaf_[position];
    // The new leaf takes the position after the node's leaves; the later
    // leaves move up by one.
    const int at = endLeaf_[position];
    leafTaxa_.push_back(taxon);
    std::copy_backward(leafTaxa_.begin() + at, leafTaxa_.end() - 1, leafTaxa_.end());
    leafTaxa_[static_cast<std::size_t>(at)] = taxon;

    const int inner = addNode(parent, -1);
    const int leaf = addNode(inner, taxon);
    Node& above = nodes_[static_cast<std::size_t>(parent)];
    above.child[above.child[0] == node ? 0 : 1] = inner;
    nodes_[static_cast<std::size_t>(inner)].child[0] = node;
    nodes_[static_cast<std::size_t>(inner)].child[1] = leaf;
    nodes_[static_cast<std::size_t>(node)].parent = inner;

    // The new leaf and node follow the split node's subtree, which ends
    // with the node itself. The entries before it lie within or left of
    // it and keep their runs; those after it are its ancestors, which now
    // hold the new leaf too, and the subtrees to its right, which move up
    // by one: all of them end one later, and those that start at or past
    // the new leaf start one later. They move up and change in one pass.
    const std::size_t from = position + 1;
    for (std::vector<int>* entries : {&postOrder_, &firstLeaf_, &endLeaf_}) {
        entries->push_back(0);
        entries->push_back(0);
    }
    int* order = postOrder_.data();
    int* firsts = firstLeaf_.data();
    int* ends = endLeaf_.data();
    for (std::size_t k = postOrder_.size() - 1; k >= from + 2; --k) {
        order[k] = order[k - 2];
        firsts[k] = firsts[k - 2] + (firsts[k - 2] >= at ? 1 : 0);
        ends[k] = ends[k - 2] + 1;
    }
    postOrder_[from] = leaf;
    firstLeaf_[from] = at;
    endLeaf_[from] = at + 1;
    postOrder_[from + 1] = inner;
    firstLeaf_[from + 1] = first;
    endLeaf_[from + 1] = at + 1;
}

void PuzzleTree::appendNewick(std::string& text) const
{
    // Each node writes at most its taxon's digits (10), two brackets or a
    // comma, and ":1".
    const std::size_t from = text.size();
    text.resize(from + nodes_.size() * 14);
    char* at = &text[from];
    // In post-order the leaves come in text order, each inner node just
    // after its last leaf, where its bracket closes. A bracket opens before
    // a leaf for each node of which the leaf is the first leaf: the leaf's
    // ancestors up to the first it lies in the second child of.
    const std::size_t entries = postOrder_.size();
    for (std::size_t k = 0; k < entries; ++k) {
        const int node = postOrder_[k];
        const Node& here = nodes_[static_cast<std::size_t>(node)];
        if (here.taxon >= 0) {
            if (firstLeaf_[k] > 0)
                *at++ = ',';
            for (int v = node, up = here.parent;
                 up >= 0 && nodes_[static_cast<std::size_t>(up)].child[0] == v;
                 v = up, up = nodes_[static_cast<std::size_t>(up)].parent)
                *at++ = '(';
            char digits[12];
            int count = 0;
            for (unsigned taxon = static_cast<unsigned>(here.taxon); count == 0 || taxon > 0; taxon /= 10)
                digits[count++] = static_cast<char>('0' + taxon % 10);
            while (count > 0)
                *at++ = digits[--count];
        } else {
            *at++ = ')';
        }
        // The last two entries, the root's second child and the root, have
        // no edge.
        if (k + 2 < entries) {
            *at++ = ':';
            *at++ = '1';
        }
    }
    text.resize(static_cast<std::size_t>(at - text.data()));
}

long double PuzzleTree::newickBytes(int n)
{
    // The labels, ":1" on the 2n - 3 edges, the parentheses of the n - 1
    // inner nodes and n - 1 commas.
    long double digits = 0;
    for (int taxon = 0; taxon < n; ++taxon)
        digits += static_cast<long double>(std::to_string(taxon).size());
    return digits + 2.0L * (2 * n - 3) + 2.0L * (n - 1) + (n - 1);
}

std::string PuzzleTree::newick() const
{
    std::string text;
    appendNewick(text);
    return text;
}

} // namespace tessaly
