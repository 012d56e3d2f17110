#pragma once

#include <string>
#include <vector>

namespace tessaly {

// An unrooted, fully resolved tree under construction, kept rooted at an
// inner node with two children so that it writes as the Newick text of the
// puzzling:
//
//          root                 the edge of the root's first child is the
//         /    \                whole edge between the root's two children;
//     first    second           the second child has no edge of its own.
//
// Nodes are numbered in the order they were made. The edges are numbered in
// post-order (a node's edge after the edges inside it, the first child's
// side before the second's), which is the order of their branch lengths in
// the text: the order in which ties between edges are broken.
class PuzzleTree {
public:
    struct Node {
        int parent = -1;
        int child[2] = {-1, -1};  // both -1 at a leaf
        int taxon = -1;           // -1 at an inner node
    };

    static constexpr int ROOT = 0;

    // The start tree best[0] best[1] | best[2] best[3]: ((b0,b1),(b2,b3)).
    explicit PuzzleTree(const int* best);

    // Starts again from the start tree of `best`, keeping the storage.
    void restart(const int* best);

    const std::vector<Node>& nodes() const { return nodes_; }

    // The nodes in post-order, children before their parent and a first
    // child's side before the second's; it ends with the root's second child
    // and the root, so its other entries are the edges in edge order.
    const std::vector<int>& postOrder() const { return postOrder_; }
    bool isLeaf(int node) const { return nodes_[static_cast<std::size_t>(node)].taxon >= 0; }

    // The leaves' taxa in text order, and per entry of the post-order the
    // positions [first, end) in it of the leaves under that node: in
    // post-order the leaves come in text order, so a subtree's leaves are
    // one run. Kept by entry rather than by node so that a step reads an
    // edge's run where it reads the edge.
    const std::vector<int>& leafTaxa() const { return leafTaxa_; }
    const std::vector<int>& firstLeaf() const { return firstLeaf_; }
    const std::vector<int>& endLeaf() const { return endLeaf_; }
    int leafCount() const { return (static_cast<int>(nodes_.size()) + 2) / 2; }
    // The edges are the post-order but for its last two nodes.
    std::size_t edgeCount() const { return postOrder_.size() - 2; }

    // Whether the node carries an edge: every node but the root and its
    // second child.
    bool hasEdge(int node) const
    {
        return node != ROOT && node != nodes_[ROOT].child[1];
    }

    // Splits the edge of the node at `position` in the post-order (which
    // must have one) by a new inner node whose children are that node and a
    // new leaf of `taxon`. In the edge order the node's edge keeps its place
    // and is followed by the new leaf's edge and then the new inner node's.
    //
    //     parent            parent
    //       |                 |
    //       |        =>      new
    //     node              /   \    (the new leaf's edge,
    //                    node  leaf    then the new node's)
    void linkAt(std::size_t position, int taxon);

    // The tree's Newick text without ";": taxon numbers as labels and a
    // branch length of 1 on every edge, e.g. ((0:1,(1:1,4:1):1):1,(2:1,3:1)).
    std::string newick() const;

    // Appends that text to `text`.
    void appendNewick(std::string& text) const;

    // The length of that text for a tree of n taxa, whatever its shape; a
    // long double, as the callers multiply it by tree counts far beyond 64
    // bits.
    static long double newickBytes(int n);

private:
    int addNode(int parent, int taxon);

    std::vector<Node> nodes_;
    std::vector<int> postOrder_;
    std::vector<int> leafTaxa_;
    std::vector<int> firstLeaf_, endLeaf_;
};

} // namespace tessaly
