#pragma once

#include "format/DataSet.h"
#include "format/Formats.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly {

// Writes one data set in today's format: the line "n m" (taxon
// count, sequence length), then one line "name sequence" per taxon.
void writeDataSet(std::ostream& out, const DataSet& set);

// Writes data sets one after another in a format, as the readers read them
// and other programs take them: PHYLIP with names of 10 characters when
// every name fits (else relaxed), one line per taxon; FASTA (one data set
// per file) with lines of 60 sites; NEXUS, after the line "#NEXUS", a DATA
// block per data set. Its layout otherwise, as for today's format.
class DataSetWriter {
public:
    DataSetWriter(std::ostream& out, Format format) : out_(out), format_(format) {}

    void write(const DataSet& set);

    // The bytes (for NEXUS and FASTA at most) that `count` data sets of
    // these names and `sites` sites take; in a double, as the counts can
    // reach far beyond 64 bits.
    static double bytesFor(Format format, const std::vector<std::string>& names, std::size_t sites,
                           std::size_t count);

private:
    std::ostream& out_;
    Format format_;
    bool started_ = false;
};

} // namespace tessaly
