#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace tessaly {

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
