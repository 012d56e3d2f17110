#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tessaly {

// Most taxa a data set may have: C(n, 4) quartets must fit an int.
constexpr int MAX_TAXA = 477;

// Names of this length or longer make PHYLIP treedist abort.
constexpr std::size_t TREEDIST_NAME_LIMIT = 20;

struct DataFileSummary {
    int dataSets = 0;
    std::vector<std::string> warnings;  // one line each, without a line end
};

// Reads the whole data file once and refuses, with a DataFileError naming
// the file, the data set and the line, anything the analysis cannot work
// on: counts or lengths that are not whole numbers, a data set cut short,
// fewer than 4 or more than MAX_TAXA taxa (or more than memory holds),
// sequences of different lengths, duplicate names, and names with a
// character that would break a Newick tree. `memoryBytes` is the memory the
// quartet table may take.
DataFileSummary checkDataFile(std::istream& in, const std::string& fileName,
                              unsigned long long memoryBytes);

// The machine's physical memory in bytes.
unsigned long long physicalMemoryBytes();

} // namespace tessaly
