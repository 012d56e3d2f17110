#pragma once

#include <string>
#include <vector>

namespace tessaly {

// Every file of the working folder that a run reads or writes, named once
// from the data file's name and handed to the steps.
struct RunFiles {
    std::string data;       // the data file as given
    std::string dataName;   // its last path component, which names the results
    std::string consensus;  // one line per consensus tree, kept from run to run
    std::string support;    // the same trees with the support of their splits, line by line
    std::string checkpoint; // where the run stands, to resume a stopped run from
    std::string results;    // treedist's distances
    std::string report;     // the two-line report
    std::string summary;    // the run summary
    std::string log;        // the log of runs in options mode, each appended
    std::string phylipLog;  // where PHYLIP's screen output goes when it is not shown
    std::string treedistLocation;  // how set-up says treedist is started
    std::string consenseAnswers;   // the answers the consense line names, written for a --phylip run
    std::string treedistAnswers;   // the answers the treedist line names, written before treedist
    std::string phylipFolder;      // where consense and treedist run
    std::string consenseFolders;   // the scratch folders of consense runs: this and the data set's number

    // The puzzling's trees, which consense summarises.
    std::string puzzlingTrees() const;

    // The scratch folder in which the consense of a data set runs.
    std::string consenseFolder(int dataSetNumber) const;

    // Where that consense's screen output waits to be passed on.
    std::string consenseScreenLog(int dataSetNumber) const;

    // The files the run makes for itself and writes over: scratch files,
    // the results, the report and the summary.
    std::vector<std::string> ownFiles() const;

    // The files that --fresh moves aside.
    std::vector<std::string> earlierResults() const;
};

// The files of a run on the data file `dataFile`: the names made from it,
// and PHYLIP's working files, in `outFolder` (--out), the working folder
// unless given.
RunFiles runFilesFor(const std::string& dataFile, const std::string& outFolder = ".");

// Throws WorkingFolderError when the names made from the data file's name
// are longer than the working folder's file system allows.
void refuseTooLongNames(const RunFiles& files);

} // namespace tessaly
