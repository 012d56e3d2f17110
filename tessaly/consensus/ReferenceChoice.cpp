/*
 * Picks the reference tree file: a given name wins, otherwise fixed positions in the data file
 * name decide, so "xa_1" selects AA.tree and "xa1" AB.tree.
 */
#include "tessaly/consensus/ReferenceChoice.h"

#include <cctype>

namespace tessaly {

std::string chooseReferenceTree(const std::string& dataFileName)
{
    if (dataFileName.size() < 2)
        return "DD.tree";
    // toupper is undefined for negative values, which a plain char beyond ASCII can have.
    const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(dataFileName[1])));
    const bool underscore = dataFileName.size() > 2 && dataFileName[2] == '_';
    switch (second) {
    case 'A':
        return underscore ? "AA.tree" : "AB.tree";
    case 'C':
        return underscore ? "CC.tree" : "CD.tree";
    case 'B':
        return "BB.tree";
    default:
        return "DD.tree";
    }
}

ReferenceTree referenceTreeFor(const std::string& dataFileName, const std::optional<std::string>& given)
{
    if (given)
        return {*given, ""};
    return {chooseReferenceTree(dataFileName), dataFileName};
}

} // namespace tessaly
