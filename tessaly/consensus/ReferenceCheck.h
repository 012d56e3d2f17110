#pragma once

#include "tessaly/consensus/ReferenceChoice.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessaly {

// How a tree file's text divides into trees: how many end with ";", and
// whether text that is not blank follows the last ";".
struct TreeCount {
    std::size_t ended = 0;
    bool unended = false;
};
TreeCount countTrees(const std::string& text);

// Returns the text of the reference tree file; throws WorkingFolderError
// unless it is a regular file that holds exactly one tree.
std::string requireOneReferenceTree(const ReferenceTree& reference);

// The names of a Newick tree's leaves, in text order.
std::vector<std::string> leafNames(const std::string& tree);

} // namespace tessaly
