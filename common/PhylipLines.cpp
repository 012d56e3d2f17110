#include "common/PhylipLines.h"

#include "common/PhylipFiles.h"

namespace tessaly {

namespace {

// The programs are recorded in the package's "exe" folder as Windows names
// them; the command runner finds them there or in the sibling "bin".
const char* const CONSENSE_SUFFIX = "\"\\\\exe\\\\consense.exe";
const char* const TREEDIST_SUFFIX = "\"\\\\exe\\\\treedist.exe";

} // namespace

std::string quotePathForShell(const std::string& entry)
{
    std::string line = entry;
    if (!line.empty() && line.back() == '\\')
        line.pop_back();
    std::string quoted;
    bool firstBackslash = true;
    for (char c : line) {
        if (c != '\\') {
            quoted += c;
        } else if (firstBackslash) {
            quoted += "\\\\\\\"";
            firstBackslash = false;
        } else {
            quoted += "\\\"\\\\\\\"";
        }
    }
    return quoted;
}

std::string checkCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + CONSENSE_SUFFIX + " < " + SETUP_CHECK_ANSWERS;
}

std::string consenseCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + CONSENSE_SUFFIX + " < " + CONSENSE_ANSWERS;
}

std::string treedistCommandLine(const std::string& quotedFolder)
{
    return quotedFolder + TREEDIST_SUFFIX + " < " + TREEDIST_ANSWERS;
}

// "/usr/lib/phylip/bin/" also gives "/usr/lib/phylip", as final separators are skipped before the
// name is cut out. An entry of separators alone has no name and is returned by itself.
std::vector<std::string> packageFolders(const std::string& entry)
{
    std::vector<std::string> folders{entry};
    const std::size_t end = entry.find_last_not_of("/\\");
    if (end == std::string::npos)
        return folders;
    const std::size_t separator = entry.find_last_of("/\\", end);
    if (separator == std::string::npos)
        return folders;
    const std::string name = entry.substr(separator + 1, end - separator);
    // For "/bin" the separator is at 0, and the folder above is "/" rather than an empty string.
    if (name == "bin" || name == "exe")
        folders.push_back(entry.substr(0, separator == 0 ? 1 : separator));
    return folders;
}

} // namespace tessaly
