#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tessaly {

// Reads the words after a program's name into `app`, as every program of
// the project reads them: a word that no option takes is refused here,
// named first, so `app` is made to allow extras. Writes the help or the
// version to `out` and returns false when one was asked for; throws
// UsageError with CLI11's one-line message ("--sites: 1 required N
// missing") and `hint` after it for anything else wrong.
bool readCommandLine(CLI::App& app, const std::vector<std::string>& words, std::ostream& out,
                     const std::string& hint);

// The message for a word of the command line that is no option of the
// program, or an argument where none is taken: the word first, as the
// other messages name their option first ("--dat: unknown option").
std::string unexpectedArgument(const std::string& word);

} // namespace tessaly
