/*
 * Tests how a string begins or ends; an empty start or end fits every text.
 */
#pragma once

#include <string>

namespace tessaly {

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
