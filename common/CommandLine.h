#pragma once

#include <string>

namespace tessaly {

// The message for a word of the command line that is no option of the
// program, or an argument where none is taken: the word first, as the
// other messages name their option first ("--dat: unknown option").
std::string unexpectedArgument(const std::string& word);

} // namespace tessaly
