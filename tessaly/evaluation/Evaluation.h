#pragma once

#include "tessaly/evaluation/ReferenceChoice.h"
#include "tessaly/files/RunFiles.h"

#include <string>
#include <vector>

namespace tessaly {

// Compares the run's consensus trees with the reference tree through
// treedist, started by `treedistCommand`, writes the report and returns the distance of every consensus
// tree. Throws OutsideProgramError, and leaves an earlier report as it
// was, unless treedist gives one distance per consensus tree. With a
// `screenLog`, treedist's screen output is appended to that file.
std::vector<long long> evaluateConsensus(const RunFiles& files, const std::string& treedistCommand,
                                         const ReferenceTree& reference, const std::string& screenLog);

} // namespace tessaly
