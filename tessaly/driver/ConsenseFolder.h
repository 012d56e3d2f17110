#pragma once

#include "tessaly/files/RunFiles.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// The scratch folder in which the consense of one data set runs, so that
// those of several data sets can run at once although PHYLIP's file names
// are fixed: made in the working folder, named after the data set, marked
// as a run's own, and removed with all in it when it goes.
class ConsenseFolder {
public:
    ConsenseFolder(const RunFiles& files, int dataSetNumber);
    ~ConsenseFolder();
    ConsenseFolder(const ConsenseFolder&) = delete;
    ConsenseFolder& operator=(const ConsenseFolder&) = delete;

    const std::string& path() const { return path_; }

    // Where consense's screen output goes, to be passed on in data-set order.
    const std::string& screenLog() const { return screenLog_; }

private:
    std::string path_;
    std::string screenLog_;
};

// The consense folders that a killed run left in the working folder: the
// folders of such a name that hold the mark every run puts in its own (or
// nothing), and no input of the run. Anything else of such a name is left:
// refused with a WorkingFolderError when one of the `dataSets` data sets
// would need its name, else noted on `err`. `inputs` are the run's input
// files, each with what it is ("the data file").
std::vector<std::string> findLeftOverConsenseFolders(const RunFiles& files,
                                                     const std::vector<std::pair<std::string, std::string>>& inputs,
                                                     std::size_t dataSets, std::ostream& err);

// Removes those folders with all in them.
void removeLeftOverConsenseFolders(const std::vector<std::string>& folders);

} // namespace tessaly
