#pragma once

#include "simulate/ModelTree.h"

#include <string>

namespace tessaly::simulate {

// The tree's topology as the evaluation compares it: one Newick line ending
// in ";\n", taxon names as in the model tree, no branch lengths and no inner
// labels, unrooted in PHYLIP's form. A root of two children is dissolved into
// the second child when that is a clade (into the first otherwise), so the
// outermost parentheses hold three or more parts, as consense writes them:
// ((a,b),(c,d)) becomes ((a,b),c,d).
std::string referenceTopology(const ModelTree& tree);

} // namespace tessaly::simulate
