#pragma once

#include <string>

namespace tessaly {

// The first line of a command file that set-up wrote (without its line
// end). Throws WorkingFolderError, which says to run tessaly-setup, when
// the file is missing or its first line is empty.
std::string readCommandLine(const std::string& fileName);

// Creates or empties the file and writes `text`; throws WorkingFolderError
// naming the file when that fails.
void writeWholeFile(const std::string& fileName, const std::string& text);

} // namespace tessaly
