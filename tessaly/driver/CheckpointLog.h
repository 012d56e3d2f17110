#pragma once

#include "tessaly/driver/Checkpoint.h"
#include "tessaly/files/RunFiles.h"
#include "tessaly/random/GlibcRandom.h"

#include <ostream>
#include <string>
#include <vector>

namespace tessaly {

// What a run may do with what earlier runs left in the working folder.
struct EarlierRuns {
    bool optionsMode = false;  // otherwise the dialogue, which always appends
    bool append = false;       // count a finished run's trees with this run's
    bool fresh = false;        // move earlier results aside and start over
};

// The checkpoint of one run: where the run starts, from what earlier runs
// left; what it records, the run's data file and settings and a line per
// data set done; and when it writes, the first time whole, then a line at
// a time.
class CheckpointLog {
public:
    // The checkpoint of a run of `dataSets` data sets of the data file
    // stamped `data`, with `settings`.
    CheckpointLog(const RunFiles& files, const DataFileStamp& data, const RecordedSettings& settings, int dataSets);

    // Decides where the run starts and makes the working folder so:
    //  - a stopped run of the same data file and settings goes on (a seed
    //    from the clock takes the stopped run's seed): the consensus and
    //    support files are cut back to their lines at its checkpoint;
    //  - with --fresh, the earlier results are moved aside;
    //  - in options mode, without --append: a stopped run of other settings
    //    or of a changed data file, and a finished run's consensus trees,
    //    are refused with one line naming --fresh (and --append);
    //  - otherwise the run starts at the first data set and appends to the
    //    earlier trees, with a note (and, in the dialogue, a note on how a
    //    stopped run could be resumed instead); a support file and
    //    checkpoint without consensus trees are moved aside.
    // Returns whether the run goes on with a stopped run.
    bool start(const EarlierRuns& earlier, std::ostream& err);

    // The settings of the run: after start(), those of the run it goes on with.
    const RecordedSettings& settings() const { return checkpoint_.settings; }

    // The data sets done so far, in order.
    const std::vector<RunSummary::DataSetFigures>& done() const { return checkpoint_.done; }

    // The generator where the next data set takes it.
    GlibcRandom generator() const;

    // Records a data set done and the generator's state after it.
    void recordDataSet(const RunSummary::DataSetFigures& figures, const std::string& generatorAfter);

    // Records that the run has finished: its report and summary are written.
    void recordFinished(const std::string& generator);

private:
    void write(const std::string& generator);

    const RunFiles& files_;
    Checkpoint checkpoint_;
    bool resumed_ = false;
    bool written_ = false;  // the first write of a run is whole, the later ones append
};

} // namespace tessaly
