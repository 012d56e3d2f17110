#pragma once

#include "common/NewickTree.h"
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

// Returns the reference tree; throws WorkingFolderError unless the file is
// a regular file that holds exactly one tree as treedist reads it (see
// parseNewickTree: no comments, no clade of one member or none, names
// without blanks or quotes) with each taxon once.
NewickTree requireOneReferenceTree(const ReferenceTree& reference);

} // namespace tessaly
