#pragma once

#include <string>
#include <vector>

namespace tessaly {

// The command lines that start PHYLIP's consense and treedist from a
// package folder, in the Windows form that set-up records and the command
// runner reads (common/CommandRunner.h).

// The entered PHYLIP folder in the quoted form the recorded command lines
// are built from: one final backslash is dropped, the first backslash
// becomes \\\" and every later one \"\\\", so that each folder name after
// the first backslash stands between double quotes (the quote that opens
// a command line's suffix closes the last one).
std::string quotePathForShell(const std::string& entry);

// The command lines built from a quoted folder: the trial run of consense,
// and the consense and treedist lines that the analysis program runs.
std::string checkCommandLine(const std::string& quotedFolder);
std::string consenseCommandLine(const std::string& quotedFolder);
std::string treedistCommandLine(const std::string& quotedFolder);

// The folders an entry may name the package by: the entry itself and, for
// a folder named bin or exe (the package's programs), the one above it.
std::vector<std::string> packageFolders(const std::string& entry);

} // namespace tessaly
