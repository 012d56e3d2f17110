#pragma once

#include "format/DataSet.h"

#include <functional>
#include <string>
#include <vector>

namespace tessaly {

// What the reading of a data file gives (format/Formats.h: readData).
struct DataFile {
    std::vector<DataSet> dataSets;
    std::vector<std::string> warnings;  // one line each, without a line end
};

// Called with each data set as soon as it is read, before the next one;
// it refuses the data set by throwing.
using DataSetCheck = std::function<void(const DataSet&)>;

} // namespace tessaly
