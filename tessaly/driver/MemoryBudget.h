#pragma once

#include "format/DataSet.h"

#include <string>

namespace tessaly {

// Memory the analysis of one data set of n taxa and `sites` columns takes
// beyond its sequences: the quartet table, the column masks and the trees
// under construction.
unsigned long long workingBytes(int n, unsigned long long sites, int threads);

// The memory of a run, spent data set by data set as the file is read: each
// data set is held until the run ends, and the largest one's work comes on
// top.
class MemoryBudget {
public:
    MemoryBudget(const std::string& fileName, unsigned long long availableBytes, int threads);

    // Refuses, with a DataFileError at the data set's first line, a data set
    // that does not fit beside those read before it.
    void admit(const DataSet& set);

private:
    std::string fileName_;
    unsigned long long availableBytes_;
    int threads_;
    unsigned long long heldBytes_ = 0;
};

} // namespace tessaly
