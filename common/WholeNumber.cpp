/*
 * Checks and reads decimal numbers given as text, up to a limit that also rules out overflow.
 */
#include "common/WholeNumber.h"

namespace tessaly {

bool isWholeNumber(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<unsigned long long> parseWholeNumber(std::string_view text, unsigned long long largest)
{
    if (!isWholeNumber(text))
        return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        const auto digit = static_cast<unsigned long long>(c - '0');
        // Asks whether value * 10 + digit would pass largest, without computing it. With largest
        // 255 and value 25, digit 5 passes, as (255 - 5) / 10 is 25, and digit 6 fails, as (255 -
        // 6) / 10 is 24. The first test keeps largest - digit from wrapping.
        if (digit > largest || value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string wholeNumberRangeProblem(std::string_view text, unsigned long long low, unsigned long long high)
{
    const auto value = parseWholeNumber(text, high);
    if (value && *value >= low)
        return "";
    return "'" + std::string(text) + "' is not a whole number from " + std::to_string(low) + " to " +
           std::to_string(high);
}

} // namespace tessaly
