/*
 * Counts the zero distances and averages all distances in one pass, then formats both figures.
 */
#include "tessaly/consensus/Report.h"

#include <sstream>

namespace tessaly {

std::string formatReport(const std::vector<long long>& distances)
{
    int zeros = 0;
    double sum = 0;
    for (long long distance : distances) {
        sum += static_cast<double>(distance);
        if (distance == 0)
            ++zeros;
    }
    const double records = static_cast<double>(distances.size());
    std::ostringstream report;
    // The distances 0, 2, 4, 0 give "2 zeros = 50%" and an average distance of 1.5.
    report << zeros << " zeros = " << static_cast<double>(zeros) / records * 100 << "%\n\t\t"
           << "average distance of " << sum / records << "\n";
    return report.str();
}

} // namespace tessaly
