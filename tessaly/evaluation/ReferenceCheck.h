#pragma once

#include "common/NewickTree.h"
#include "tessaly/evaluation/ReferenceChoice.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tessaly {

// Returns the reference tree; throws WorkingFolderError unless the file is
// a regular file that holds exactly one tree as treedist reads it (see
// parseNewickTree: no comments, no clade of one member or none, names
// without blanks or quotes) with each taxon once.
NewickTree requireOneReferenceTree(const ReferenceTree& reference);

} // namespace tessaly
