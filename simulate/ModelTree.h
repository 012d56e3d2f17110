#pragma once

#include "common/NewickTree.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaly::simulate {

// A tree to simulate on: its nodes, lengths and leaves as its Newick text
// gave them.
using ModelNode = NewickNode;
using ModelTree = NewickTree;

// The longest model tree file read: far more than a tree of thousands of
// taxa needs, and a bound on what a wrong file can make the program hold.
constexpr std::size_t MODEL_TREE_LIMIT = 16 * 1024 * 1024;

// Reads one Newick tree from `text` as parseNewickTree does, every branch
// but the root's with its length, and at least 4 taxa, each once; `source`
// names it in error messages. Throws ModelTreeError "<source>: <problem>".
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
