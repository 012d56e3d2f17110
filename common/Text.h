#pragma once

#include <string>

namespace tessaly {

// The blanks of every text the programs read: space, tab, line ends,
// vertical tab and form feed (what isspace takes in the C locale).
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

inline bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first, because the subtraction would wrap round for a longer end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace tessaly
