#include "tessaly/evaluation/ReferenceChoice.h"

#include <cctype>
#include <filesystem>

namespace tessaly {

std::string chooseReferenceTree(const std::string& dataFileName)
{
    if (dataFileName.size() < 2)
        return "DD.tree";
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

ReferenceTree referenceTreeFor(const std::string& dataFileName, const ReferenceRequest& request)
{
    if (request.none)
        return {};
    if (request.given)
        return {*request.given, "", ""};
    const std::string chosen = chooseReferenceTree(dataFileName);
    std::error_code error;
    if (request.optional && !std::filesystem::exists(std::filesystem::symlink_status(chosen, error)))
        return {"", dataFileName, chosen};
    return {chosen, dataFileName, ""};
}

} // namespace tessaly
