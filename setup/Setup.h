#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace tessaly {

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

// The whole set-up dialogue in the current working folder: asks for the
// PHYLIP folder until a trial run of consense from it starts, then writes
// the answer file and records the consense and treedist command lines.
// The package's bin or exe folder stands for the package folder above it.
// Nothing is written before a folder is accepted. Throws InputEnded when the
// input ends at the prompt, UserError for a folder that the command lines
// cannot name, and WorkingFolderError when a file cannot be written.
void runSetup(std::istream& in, std::ostream& out);

// Set-up without the dialogue: checks `folder` as the dialogue checks an
// entry and writes the same files, or throws UserError, saying what is
// expected, and writes nothing. The trial run's screen output is dropped.
void setUpFromFolder(const std::string& folder);

} // namespace tessaly
