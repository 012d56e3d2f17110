#pragma once

#include "format/DataSet.h"

#include <ostream>

namespace tessaly {

// Writes one data set in the form readDataFile reads: the line "n m" (taxon
// count, sequence length), then one line "name sequence" per taxon.
void writeDataSet(std::ostream& out, const DataSet& set);

} // namespace tessaly
