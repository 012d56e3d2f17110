#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::simulate {

// One node of a model tree. A leaf has a name and no children.
struct ModelNode {
    std::string name;           // taxon name of a leaf; empty for an inner node
    double length = 0;          // branch length to the parent, in expected substitutions per site
    int parent = -1;            // index of the parent node; -1 at the root
    std::vector<int> children;  // in text order
};

// A tree to simulate on, as its Newick text gave it: rooted or not, with any
// number of children per inner node (at least two).
struct ModelTree {
    // In pre-order: nodes[0] is the root and every parent stands before its
    // children, so one pass in index order walks from the root outwards.
    std::vector<ModelNode> nodes;
    std::vector<int> leaves;  // indices of the leaf nodes, in text order

    std::vector<std::string> taxonNames() const;  // leaf names in text order
};

// The longest model tree file read: far more than a tree of thousands of
// taxa needs, and a bound on what a wrong file can make the program hold.
constexpr std::size_t MODEL_TREE_LIMIT = 16 * 1024 * 1024;

// Reads one Newick tree from `text`; `source` names it in error messages.
// Every branch but the root's needs a length >= 0; a leaf name must be one
// word without ( ) , : ; [ ] or quotes, so that both Newick and the data file
// carry it unchanged. Labels of inner nodes and a length on the root are
// allowed and ignored. Throws ModelTreeError "<source>: <problem>".
ModelTree parseModelTree(std::string_view text, const std::string& source);

// Reads the regular file `path`, at most MODEL_TREE_LIMIT bytes, and parses
// it as above.
ModelTree readModelTree(const std::string& path);

// The largest distance between two leaves: the longest leaf-to-leaf path,
// summed over its branch lengths. The root's own length lies on no such
// path. 0 for a tree of fewer than two leaves.
double longestLeafPath(const ModelTree& tree);

// The taxon names that PHYLIP treedist cannot compare.
std::vector<std::string> namesTooLongForTreedist(const ModelTree& tree);

} // namespace tessaly::simulate
