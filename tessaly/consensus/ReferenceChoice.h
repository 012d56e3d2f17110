#pragma once

#include <optional>
#include <string>

namespace tessaly {

// The reference tree file that the data file name selects, by its second
// character (upper-cased) and its third: "A_" AA.tree, "A" otherwise
// AB.tree, "C_" CC.tree, "C" otherwise CD.tree, "B" BB.tree, anything else
// (or a name shorter than two characters) DD.tree.
std::string chooseReferenceTree(const std::string& dataFileName);

// The reference tree file of a run, and the data file name that selected
// it (empty when it was given by name).
struct ReferenceTree {
    std::string file;
    std::string selectedBy;
};

// The given reference tree file, or the one the data file name selects.
ReferenceTree referenceTreeFor(const std::string& dataFileName, const std::optional<std::string>& given);

} // namespace tessaly
