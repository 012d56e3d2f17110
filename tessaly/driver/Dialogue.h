#pragma once

#include "tessaly/puzzle/PuzzlingRuns.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace tessaly {

// Asks for the data file until one opens; returns its name as typed. Only
// a plain file is taken: a device or a pipe might never end.
std::string askForDataFile(std::istream& in, std::ostream& out, std::ifstream& data);

// The mode question, once per run, for data sets of n taxa: exhaustive for
// exactly "y" or "Y"; every other answer selects random mode and needs a
// count, which is asked for until it is a whole number.
PuzzlingSettings askForMode(std::istream& in, std::ostream& out, int n);

// Clears the screen, tells the user where the report is and waits for two
// keys.
void closingPrompt(const std::string& reportName, std::istream& in, std::ostream& out);

} // namespace tessaly
