#pragma once

#include <string>
#include <vector>

namespace tessaly::reference {

// The straightforward tree of the puzzling, held against the engine's node
// tree: an unrooted, fully resolved tree kept as a Newick skeleton that is
// rescanned and rewritten for every path and every insertion. `shape`
// holds only "(", ")", ",", the leaf mark "n" and the edge mark ":". The k-th leaf mark is taxon leaves[k], the j-th edge mark has
// weight weights[j]. Every leaf and every clade but the outermost and its
// last child carry an edge mark; the mark after the outermost clade's first
// child stands for the whole edge between its two children.
class NewickTree {
public:
    std::vector<int> leaves;
    std::string shape;
    std::vector<int> weights;
    int edgeCount;

    // The start tree q[0] q[1] | q[2] q[3]: ((q0,q1),(q2,q3)), all weights 1.
    explicit NewickTree(const int* q);
    NewickTree(int q0, int q1, int q2, int q3);

    // The tree's Newick text without ";", with ":weight" after every edge
    // mark when withWeights is set.
    std::string tostring(bool withWeights) const;

    // Adds 1 to the weight of every edge on the path between two distinct
    // taxa of the tree.
    bool findPath(int a, int b);

    // Inserts a new taxon on an edge of least weight: the
    // (draw mod candidates)-th of the least-weight edges in index order.
    bool link(int taxon, int draw);

    // Sets every weight back to 1.
    void resetWeights();
};

} // namespace tessaly::reference
