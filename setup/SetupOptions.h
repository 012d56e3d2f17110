#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tessaly {

// What the command line of tessaly-setup asks for.
struct SetupCommandLine {
    bool answered = false;                    // --help or --version has been written: nothing else to do
    std::optional<std::string> phylipFolder;  // --phylip: no dialogue
};

// Parses the arguments after the program name; the help and the version go
// to `out`. Throws UsageError (status 2) for an unknown option, a missing
// or empty value and an argument that is no option.
SetupCommandLine parseSetupCommandLine(int argc, const char* const* argv, std::ostream& out);

} // namespace tessaly
