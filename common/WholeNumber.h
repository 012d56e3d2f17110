#pragma once

#include <optional>
#include <string_view>

namespace tessaly {

// Whether the text is a decimal whole number: one or more digits, nothing
// else (no sign, no white space).
bool isWholeNumber(std::string_view text);

// The decimal whole number the text spells, from 0 to `largest`; leading
// zeros change nothing ("010" is ten, as people read it). Nothing when the
// text is anything else or larger. Every number a user gives is read here.
std::optional<unsigned long long> parseWholeNumber(std::string_view text, unsigned long long largest);

} // namespace tessaly
