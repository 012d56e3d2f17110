#include "tessaly/evaluation/Report.h"

#include <algorithm>
#include <sstream>

namespace tessaly {

ReportFigures reportFigures(const std::vector<long long>& distances)
{
    ReportFigures figures;
    figures.zeros = std::count(distances.begin(), distances.end(), 0LL);
    if (distances.empty())
        return figures;
    // In long double: the sum of a long run's many distances keeps its units.
    long double total = 0;
    for (long long distance : distances)
        total += static_cast<long double>(distance);
    const double trees = static_cast<double>(distances.size());
    figures.zerosPercent = 100.0 * static_cast<double>(figures.zeros) / trees;
    figures.meanDistance = static_cast<double>(total / trees);
    return figures;
}

std::string formatReport(const std::vector<long long>& distances)
{
    const ReportFigures figures = reportFigures(distances);
    std::ostringstream report;
    report << figures.zeros << " zeros = " << figures.zerosPercent << "%\n\t\t"
           << "average distance of " << figures.meanDistance << "\n";
    return report.str();
}

} // namespace tessaly
