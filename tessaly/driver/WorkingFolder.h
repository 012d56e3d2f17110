#pragma once

#include "common/NewickTree.h"
#include "tessaly/evaluation/ReferenceChoice.h"
#include "tessaly/files/RunFiles.h"

#include <string>
#include <vector>

namespace tessaly {

// Run before the first data set, so that nothing is worked on in vain:
// refuses a data file that is one of the files the run writes over, a data
// file name too long for the names made from it, anything but a regular
// file under the names of the files the run opens, and a reference tree
// file that is not exactly one tree; then removes the links among the files
// the run makes for itself (scratch files, the results and the report), so
// that nothing is written through them. Returns the reference tree (empty
// when the run uses none).
NewickTree prepareWorkingFolder(const RunFiles& files, const ReferenceTree& reference);

} // namespace tessaly
