/*
 * Divides by 1000 until the number fits its unit or EB is reached, then prints it: 1234567 becomes
 * 1.234567 after two steps and reads "1.23 MB".
 */
#include "common/ReadableSize.h"

#include <cstdio>
#include <iterator>

namespace tessaly {

std::string readableSize(long double bytes)
{
    const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    std::size_t unit = 0;
    while (unit + 1 < std::size(units) && bytes >= 1000) {
        bytes /= 1000;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0Lf %s" : "%.3Lg %s", bytes, units[unit]);
    return text;
}

} // namespace tessaly
