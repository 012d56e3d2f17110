#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Whether the text is a decimal whole number: one or more digits, nothing
// else (no sign, no white space).
bool isWholeNumber(std::string_view text);

// The decimal whole number the text spells, from 0 to `largest`; leading
// zeros change nothing ("010" is ten, as people read it). Nothing when the
// text is anything else or larger. Every number a user gives is read here.
std::optional<unsigned long long> parseWholeNumber(std::string_view text, unsigned long long largest);

// Why a number option's value is no whole number from `low` to `high`
// ("'0x10' is not a whole number from 0 to 4294967295"); empty when it is.
std::string wholeNumberRangeProblem(std::string_view text, unsigned long long low, unsigned long long high);

} // namespace tessaly
