#pragma once

#include "tessaly/files/RunFiles.h"

#include <string>

namespace tessaly {

// The scratch folder in which the consense of one data set runs, so that
// those of several data sets can run at once although PHYLIP's file names
// are fixed: made in the working folder, named after the data set, and
// removed with all in it when it goes.
class ConsenseFolder {
public:
    ConsenseFolder(const RunFiles& files, int dataSetNumber);
    ~ConsenseFolder();
    ConsenseFolder(const ConsenseFolder&) = delete;
    ConsenseFolder& operator=(const ConsenseFolder&) = delete;

    const std::string& path() const { return path_; }

    // Where consense's screen output goes, to be passed on in data-set order.
    std::string screenLog() const;

private:
    std::string path_;
};

// Removes the consense folders that a killed run left in the working
// folder; a link of such a name goes, not what it points to.
void removeLeftOverConsenseFolders(const RunFiles& files);

} // namespace tessaly
