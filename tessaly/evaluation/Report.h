#pragma once

#include <string>
#include <vector>

namespace tessaly {

// The report's figures over the distances of the consensus trees to the
// reference tree: the report and the summary both give them.
struct ReportFigures {
    long long zeros = 0;      // trees at distance 0
    double zerosPercent = 0;  // of all trees; 0 without trees
    double meanDistance = 0;  // 0 without trees
};

ReportFigures reportFigures(const std::vector<long long>& distances);

// The two-line report: "Z zeros = P%\n\t\taverage distance of M\n", the
// numbers in the default stream form (%g, six significant digits).
std::string formatReport(const std::vector<long long>& distances);

} // namespace tessaly
