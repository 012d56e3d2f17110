#pragma once

#include <string>
#include <vector>

namespace tessaly {

// The two-line report: "Z zeros = P%\n\t\taverage distance of M\n", the
// numbers in the default stream form (%g, six significant digits).
std::string formatReport(const std::vector<long long>& distances);

} // namespace tessaly
