/*
 * Builds the place that messages start with; callers add the problem.
 */
#include "format/DataSet.h"

namespace tessaly {

std::string dataSetPlace(const std::string& fileName, int number, int line)
{
    return fileName + ": data set " + std::to_string(number) + ", line " + std::to_string(line);
}

} // namespace tessaly
