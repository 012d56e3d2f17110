#pragma once

#include "tessaly/driver/Checkpoint.h"
#include "tessaly/files/RunFiles.h"

#include <optional>
#include <ostream>

namespace tessaly {

// What a run may do with what earlier runs left in the working folder.
struct EarlierRuns {
    bool optionsMode = false;  // otherwise the dialogue, which always appends
    bool append = false;       // count a finished run's trees with this run's
};

// Where a run starts, from its checkpoint file and consensus file:
//  - a stopped run of the same data file (`stamp`) and settings: its
//    checkpoint, to go on from (a seed from the clock takes the stopped
//    run's seed);
//  - in options mode, without `append`: a stopped run of other settings or
//    of a changed data file, and a finished run's consensus trees, are
//    refused with one line naming --fresh (and --append);
//  - otherwise nothing: the run starts at the first data set and appends
//    to the earlier trees, with a note (and, in the dialogue, a note on how
//    a stopped run could be resumed instead); so does a stopped run whose
//    consensus file holds no trees any more.
// Reads nothing but the two files and writes nothing.
std::optional<Checkpoint> findResumePoint(const RunFiles& files, const DataFileStamp& stamp,
                                          CheckpointSettings& settings, const EarlierRuns& earlier,
                                          std::ostream& err);

// Cuts the consensus and support files back to their sizes at the
// checkpoint: the lines of a data set that was stopped before its
// checkpoint go. Throws WorkingFolderError, naming --fresh, when a file is
// shorter than then.
void rewindTo(const Checkpoint& checkpoint, const RunFiles& files);

// The sizes of the consensus and support files now, 0 for a missing file.
void recordFileSizes(Checkpoint& checkpoint, const RunFiles& files);

} // namespace tessaly
