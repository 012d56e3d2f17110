#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// One node of a tree read from Newick text. A leaf has a name and no
// children.
struct NewickNode {
    std::string name;           // taxon name of a leaf; empty for an inner node
    double length = 0;          // branch length to the parent; 0 when the text gives none
    int parent = -1;            // index of the parent node; -1 at the root
    std::vector<int> children;  // in text order
};

// A tree as its Newick text gave it: rooted or not, with any number of
// children per inner node (at least two).
struct NewickTree {
    // In pre-order: nodes[0] is the root and every parent stands before its
    // children, so one pass in index order walks from the root outwards.
    std::vector<NewickNode> nodes;
    std::vector<int> leaves;  // indices of the leaf nodes, in text order

    std::vector<std::string> taxonNames() const;  // leaf names in text order
};

// A Newick text that is not one tree by the rules below: "<problem> (line
// L, column C)".
class NewickError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads exactly one tree, ended by ";" with nothing but blanks after it.
// A leaf name is one word without ] or quotes or control characters (so
// that both Newick and the data file carry it unchanged), every clade has
// at least two members, and comments in brackets are refused. Labels of
// inner nodes are allowed and ignored, and so is a length on the root;
// every other branch needs a length >= 0 when `lengthsRequired`, and may
// have one otherwise. Deep trees cost heap, never stack.
NewickTree parseNewickTree(std::string_view text, bool lengthsRequired);

// The names that stand at more than one leaf, each once, in sorted order.
std::vector<std::string> repeatedTaxonNames(const NewickTree& tree);

} // namespace tessaly
