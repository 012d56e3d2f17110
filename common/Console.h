#pragma once

#include <istream>
#include <string>

namespace tessaly {

// Reads one white-space delimited word; throws InputEnded naming `what`
// when the input has ended, and Interrupted when a signal stopped the read.
std::string readWord(std::istream& in, const std::string& what);

// Reads one line without its line end (a trailing CR is dropped too);
// throws as readWord does.
std::string readLine(std::istream& in, const std::string& what);

// The closing "press any key" pause: reads up to `count` characters. The
// work is done by then, so the end of input simply ends the wait.
void waitForKeys(std::istream& in, int count);

} // namespace tessaly
