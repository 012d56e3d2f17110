#pragma once

#include "tessaly/driver/RunSummary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The data file as a run found it: a file changed since is never resumed.
struct DataFileStamp {
    std::string name;  // as given
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file system's clock
    std::string checksum;       // FNV-1a of the whole file, 16 hex digits

    bool operator==(const DataFileStamp& other) const;
};

// What changed in the data file since the `recorded` stamp, as a few words
// for a message; empty when nothing did.
std::string dataFileChange(const DataFileStamp& recorded, const DataFileStamp& now);

// Stamps the data file; throws WorkingFolderError when it cannot be read.
DataFileStamp stampDataFile(const std::string& name);

// The checksum of the reference tree file's bytes; throws WorkingFolderError
// when it cannot be read.
std::string referenceChecksum(const std::string& name);

// Where a run stands after its last whole data set, so that a stopped run
// can go on from there and its files end as those of an unbroken run.
struct Checkpoint {
    DataFileStamp data;
    RecordedSettings settings;
    int dataSets = 0;                               // in the data file
    std::vector<RunSummary::DataSetFigures> done;   // the data sets done, in order
    std::string generator;                          // its state before the next data set
    std::uintmax_t consensusBytes = 0;              // the consensus file's size then
    std::uintmax_t supportBytes = 0;                // and the support file's
    bool finished = false;                          // the report and summary are written
};

// The file is a line of JSON on the run, then a line per data set done,
// the last of them with the generator's state and the files' sizes, then,
// once the run has finished, a line saying so.

// Writes the whole checkpoint under a new name and renames it into place,
// so that `fileName` always holds a whole checkpoint.
void writeCheckpoint(const std::string& fileName, const Checkpoint& checkpoint);

// Appends, with a single write, the line of the checkpoint's last data set
// done (or, once finished, the line that says so) to the file that
// writeCheckpoint made for its data sets before: a file rewritten whole
// after every data set would cost a long run more than its work.
void appendToCheckpoint(const std::string& fileName, const Checkpoint& checkpoint);

// The checkpoint in `fileName`; nothing when there is none. Throws
// WorkingFolderError, naming --fresh, for a file that is no checkpoint or
// a damaged one (a data set's line out of its place).
std::optional<Checkpoint> readCheckpoint(const std::string& fileName);

// The text writeCheckpoint writes, and the checkpoint readCheckpoint reads
// from the text of `fileName`.
std::string checkpointText(const Checkpoint& checkpoint);
Checkpoint checkpointFromText(const std::string& text, const std::string& fileName);

} // namespace tessaly
