#pragma once

#include "common/NewickTree.h"
#include "format/DataFile.h"
#include "format/Formats.h"
#include "tessaly/evaluation/ReferenceChoice.h"
#include "tessaly/driver/Checkpoint.h"
#include "tessaly/driver/Options.h"
#include "tessaly/driver/RunSettings.h"
#include "tessaly/files/RunFiles.h"
#include "tessaly/phylip/PhylipPrograms.h"
#include "tessaly/puzzle/PuzzlingRuns.h"
#include "tessaly/parallel/Workers.h"
#include "tessaly/quartet/QuartetTableFill.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly {

// Everything a run does, decided before its first data set, by the
// options or by the dialogue; the run itself then only carries it out.
struct RunPlan {
    RunFiles files;
    Reading reading;            // the data file's format and alphabet
    DataFile dataFile;          // read and checked once: what is worked on is what was checked
    DataFileStamp dataStamp;    // the data file as it was read, for the checkpoint
    ReferenceTree reference;
    NewickTree referenceTree;   // read and checked once, for the quartets' errors
    PuzzlingSettings puzzling;  // the mode and the orderings
    ScoringSettings scoring;    // how the quartets are scored
    unsigned seed = 0;
    bool seedFromClock = false;
    bool optionsMode = false;  // --data given: nothing is asked
    PhylipPrograms phylip;
    std::string screenLog;  // empty: PHYLIP's screen output is shown
    bool fresh = false;     // earlier results are moved aside
    bool append = false;    // a finished run's trees are counted with this run's
    bool showProgress = false;
    bool silent = false;         // options mode with --quiet: nothing on standard output
    bool closingPrompt = false;  // the dialogue's pause at the end
    // The first data set's quartet table when the dialogue already filled
    // it to measure the speed of exhaustive mode.
    std::optional<QuartetTableFill> firstTable;
    // What killed runs left of the consense folders, removed when the run starts.
    std::vector<std::string> leftOverConsenseFolders;
    // The free space for the puzzled trees when the run was planned; 0 when
    // the file system tells none.
    long double treeSpace = 0;
};

// Makes the plan in the working folder: from the options, or, when they
// name no data file, from the dialogue on `in`/`out`. Reads and checks the
// data file, the reference tree and the working folder on the way, so that
// whatever would stop the run stops it here. Notes and warnings go to
// `err`. Failures are thrown as UserError. The pool is the run's threads,
// made from the settings.
RunPlan planRun(std::istream& in, std::ostream& out, std::ostream& err, RunSettings settings,
                const Options& options, WorkerPool& pool);

} // namespace tessaly
