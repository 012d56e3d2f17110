#pragma once

#include "simulate/Alignment.h"

#include <ostream>

namespace tessaly::simulate {

// Writes one data set in the form tessaly reads: the line "n m" (taxon
// count, sequence length), then one line "name sequence" per taxon.
void writeDataSet(std::ostream& out, const Alignment& alignment);

} // namespace tessaly::simulate
