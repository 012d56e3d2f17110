#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tessaly {

// An unrooted, fully resolved tree under construction, kept as a Newick
// skeleton: `shape` holds only "(", ")", ",", the leaf mark "n" and the edge
// mark ":". The k-th leaf mark is taxon leaves[k], the j-th edge mark has
// weight weights[j]. Every leaf and every clade but the outermost and its
// last child carry an edge mark; the mark after the outermost clade's first
// child stands for the whole edge between its two children.
class NewickTree {
public:
    std::vector<int> leaves;
    std::string shape;
    std::vector<int> weights;
    int edgeCount;

    // Whether operator<< writes the edge weights.
    static bool printWeights;

    // The start tree q[0] q[1] | q[2] q[3]: ((q0,q1),(q2,q3)), all weights 1.
    explicit NewickTree(const int* q);
    NewickTree(int q0, int q1, int q2, int q3);

    // The tree's Newick text without ";", with ":weight" after every edge
    // mark when withWeights is set.
    std::string tostring(bool withWeights) const;

    // Writes tostring(false) and ";\n" to standard output.
    void print() const;

    // Position of the taxon in `leaves`; the taxon must be in the tree.
    int search(int taxon) const;

    // Adds 1 to the weight of every edge on the path between two distinct
    // taxa of the tree.
    bool findPath(int a, int b);

    // Inserts a new taxon on an edge of least weight, one of them drawn by
    // one call of rand().
    bool link(int taxon);

    // As link(int), with the draw given: the chosen edge is the
    // (draw mod candidates)-th of the least-weight edges in index order.
    bool linkWithDraw(int taxon, int draw);

    // Makes the new taxon `added` the sibling of `present`, on its leaf edge.
    bool link(int present, int added);

    // Sets every weight back to 1.
    void resetWeights();

private:
    // Text position of the leaf mark of leaves[index].
    std::string::size_type leafMarkPosition(int index) const;
};

std::ostream& operator<<(std::ostream& out, const NewickTree& tree);

} // namespace tessaly
