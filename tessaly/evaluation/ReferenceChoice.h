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
// it (empty when it was given by name). Without a file the run compares
// nothing: it writes trees, support and summary, and no report.
struct ReferenceTree {
    std::string file;
    std::string selectedBy;
    std::string missing;  // the file the name selects, when it is not there and none is used

    bool used() const { return !file.empty(); }
};

// How a run asks for its reference tree.
struct ReferenceRequest {
    std::optional<std::string> given;  // --reference
    bool none = false;                 // --no-reference
    bool optional = false;             // options mode: a selected file that is missing means none
};

// The given reference tree file, or the one the data file name selects;
// none when asked for none, or when the selected file is missing and that
// is allowed.
ReferenceTree referenceTreeFor(const std::string& dataFileName, const ReferenceRequest& request);

} // namespace tessaly
