#pragma once

#include "format/DataSet.h"

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace tessaly {

struct DataFile {
    std::vector<DataSet> dataSets;
    std::vector<std::string> warnings;  // one line each, without a line end
};

// Called with each data set as soon as it is read, before the next one;
// it refuses the data set by throwing.
using DataSetCheck = std::function<void(const DataSet&)>;

// Reads the whole data file, once: a run of white-space separated words,
// per data set the taxon count n, the sequence length (compared with the
// sequences only to warn), then n pairs of name and sequence; line
// structure carries no meaning. Refuses, with a DataFileError naming the
// file, the data set and the line, anything the analysis cannot work on:
// counts or lengths that are not whole numbers, a data set cut short, fewer
// than 4 or more than MAX_TAXA taxa, sequences of different lengths,
// duplicate names, and names with a character that would break a Newick
// tree or a control character. What is worked on is exactly what was checked.
DataFile readDataFile(std::istream& in, const std::string& fileName, const DataSetCheck& check = {});

} // namespace tessaly
