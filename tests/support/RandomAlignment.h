#pragma once

#include <string>
#include <vector>

namespace tessaly::test {

// Random aligned sequences of n taxa and `sites` columns over `alphabet`.
// With probability `sameness` a character is the first taxon's instead of
// a fresh draw, so that few states and a high sameness make equal
// sequences, tied scores and (with "-" in the alphabet) columns without a
// gap-free quartet common.
std::vector<std::string> randomAlignment(int n, int sites, unsigned seed, const std::string& alphabet = "ACGT",
                                         double sameness = 0);

} // namespace tessaly::test
