#pragma once

#include "format/DataSet.h"
#include "tessaly/quartet/QuartetScoring.h"

#include <string>

namespace tessaly {

// Memory the analysis of one data set of n taxa and `sites` columns takes
// beyond its sequences: the quartet table, the column masks, the trees
// under construction and each thread's scratch, what the scorer keeps of
// the data set and, with weights, the quartets' posterior weights that the
// weighted puzzling reads as well.
unsigned long long workingBytes(int n, unsigned long long sites, int threads, const ScoringSettings& scoring = {});

// Memory a data set read holds until the run ends: its texts, the lists of
// them, its place in the list of the file's data sets.
unsigned long long heldBytes(const DataSet& set);

// The memory of a run, spent data set by data set as the file is read:
// every data set read is held until the run ends, with its record in the
// run's summary; the work of one data set at a time comes on top.
class MemoryBudget {
public:
    MemoryBudget(const std::string& fileName, unsigned long long availableBytes, int threads,
                 const ScoringSettings& scoring = {});

    // Refuses, with a DataFileError at the data set's first line, a data set
    // whose work does not fit beside the data sets read so far, or whose
    // record does not fit beside theirs at the end of the run.
    void admit(const DataSet& set);

    // What the data sets admitted so far hold.
    unsigned long long heldBytes() const { return heldBytes_; }

private:
    std::string fileName_;
    unsigned long long availableBytes_;
    int threads_;
    ScoringSettings scoring_;
    unsigned long long heldBytes_ = 0;
    unsigned long long dataSets_ = 0;
};

} // namespace tessaly
