#pragma once

#include "format/DataSet.h"

#include <functional>
#include <string>
#include <vector>

namespace tessaly {

// The formats a data file may be written in: today's (the default), PHYLIP
// (its layout found or given), FASTA, NEXUS; Auto asks the content.
enum class Format { Tessaly, Phylip, PhylipSequential, PhylipInterleaved, Fasta, Nexus, Auto };

// What the reading of a data file gives (format/Formats.h: readData).
struct DataFile {
    std::vector<DataSet> dataSets;
    std::vector<std::string> warnings;  // one line each, without a line end
    std::vector<std::string> notes;     // what the content chose, one line each
    Format format = Format::Tessaly;    // what it was read as
    Alphabet alphabet = Alphabet::Bytes;
};

// Called with each data set as soon as it is read, before the next one;
// it refuses the data set by throwing.
using DataSetCheck = std::function<void(const DataSet&)>;

} // namespace tessaly
