#include "tessaly/puzzle/PuzzleTree.h"

namespace tessaly {

PuzzleTree::PuzzleTree(const int* best)
{
    restart(best);
}

void PuzzleTree::restart(const int* best)
{
    nodes_.clear();
    firstLeaf_.clear();
    endLeaf_.clear();
    leafTaxa_.assign(best, best + 4);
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
    postOrder_.assign({3, 4, first, 5, 6, second, ROOT});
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

void PuzzleTree::appendNewick(int node, char*& at) const
{
    // The depth is at most the taxon count, so recursion is safe here.
    const Node& here = nodes_[static_cast<std::size_t>(node)];
    if (here.taxon >= 0) {
        char digits[12];
        int count = 0;
        for (unsigned taxon = static_cast<unsigned>(here.taxon); count == 0 || taxon > 0; taxon /= 10)
            digits[count++] = static_cast<char>('0' + taxon % 10);
        while (count > 0)
            *at++ = digits[--count];
    } else {
        *at++ = '(';
        appendNewick(here.child[0], at);
        *at++ = ',';
        appendNewick(here.child[1], at);
        *at++ = ')';
    }
    if (hasEdge(node)) {
        *at++ = ':';
        *at++ = '1';
    }
}

void PuzzleTree::appendNewick(std::string& text) const
{
    // Each node writes at most its taxon's digits (10), two brackets or a
    // comma, and ":1".
    const std::size_t from = text.size();
    text.resize(from + nodes_.size() * 14);
    char* at = &text[from];
    appendNewick(ROOT, at);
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
