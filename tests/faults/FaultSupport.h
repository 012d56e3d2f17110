#pragma once

#include "tests/support/TestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// The data file of the fault tests and the names derived from it.
const std::string DATA_FILE = "xA_1";
const std::string CONSENSUS_FILE = "outtree_xA_1";
const std::string REPORT_FILE = "Average_xA_1";
const std::string RESULTS_FILE = "RESULTS_xA_1";
const std::string REFERENCE_FILE = "AA.tree";

// PHYLIP's consense, for fakes that run it.
const std::string REAL_CONSENSE = PHYLIP_DIR "/bin/consense";

// What the fault tests' working folder holds from an earlier run.
const std::string EARLIER_CONSENSUS = "((t0,t1),t2,(t3,t4));\n((t0,t2),t1,(t3,t4));\n";
const std::string EARLIER_REPORT = "1 zeros = 50%\n\t\taverage distance of 1\n";

// The answers of a whole run: the data file, random mode, 10 orderings,
// and the two keys of the closing pause.
const std::string ANSWERS = DATA_FILE + "\nn\n10\n\n\n";

// One data set of `taxa` taxa named t0, t1, ... (or `names`), with
// sequences of `sites` sites that differ more the later the taxon.
std::string dataSet(int taxa, int sites, unsigned seed, std::vector<std::string> names = {});

// A working folder as set-up leaves it, for the real consense and treedist,
// with the data file xA_1 (three data sets of the five taxa t0 to t4), its
// reference tree AA.tree, and a consensus file and a report from an
// earlier run. Fake outside programs live in a folder of their own.
class FaultFolder {
public:
    FaultFolder();

    const fs::path& path() const { return work_.path(); }
    fs::path operator/(const std::string& name) const { return work_ / name; }
    const fs::path& fakes() const { return fakes_.path(); }

    // Records a consense that runs `body` (a /bin/sh script) in its call
    // number `faultyCall` and is the real consense in every other call.
    void fakeConsense(const std::string& body, int faultyCall = 2);
    // Records a treedist that is the script `body`, started as the real
    // one is (its standard input the answers file).
    void fakeTreedist(const std::string& body);

    // Runs tessaly in the folder, with a fixed seed and one thread.
    ProgramResult run(const std::string& answers = ANSWERS, const Environment& environment = {}) const;
    std::unique_ptr<StartedProgram> start(const std::string& answers = ANSWERS,
                                          const Environment& environment = {}, bool keepInputOpen = false,
                                          std::optional<std::uintmax_t> fileSizeLimit = std::nullopt) const;

private:
    TempFolder work_;
    TempFolder fakes_;
};

// The files a run of tessaly may create or replace; the consensus file may
// only grow, and the report is replaced only by a run that finishes.
const std::vector<std::string> RUN_FILES{"intree", "intree2", "outfile", "outtree", RESULTS_FILE,
                                         "treedistanswers.txt"};

// Fails unless every entry of `before` (folderContents), other than the
// run's own files (and the report, when `reportMayChange`), is still there
// unchanged.
void expectEarlierFilesKept(const std::map<std::string, std::string>& before, const fs::path& folder,
                            bool reportMayChange = false);

// The lines the run appended to the consensus file. Fails unless the file
// still begins with `earlier` and every line is a whole tree ending in ";".
std::vector<std::string> newConsensusLines(const fs::path& folder, const std::string& earlier = EARLIER_CONSENSUS);

// What a run that could not finish shows: the exit status, one error line
// starting with `message`, and every earlier file kept (as above).
void expectStopped(const ProgramResult& result, int status, const std::string& message,
                   const std::map<std::string, std::string>& before, const fs::path& folder);

// Runs tessaly in the folder as it is and expects it to stop with status 1
// and `message`.
ProgramResult expectRefused(const FaultFolder& folder, const std::string& message,
                            const std::string& answers = ANSWERS, const Environment& environment = {});

// The one error line of standard error: fails unless standard error holds,
// besides warnings and what outside programs wrote, exactly one line
// "tessaly: ...", as its last line and without control characters.
std::string errorLine(const ProgramResult& result);

} // namespace tessaly::test
