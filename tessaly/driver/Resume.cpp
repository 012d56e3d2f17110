#include "tessaly/driver/Resume.h"

#include "common/Errors.h"
#include "tessaly/consensus/ConsensusFile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// Takes the error_code overload so that a missing file counts as 0 bytes instead of throwing; any
// other failure to read the size gives 0 too.
std::uintmax_t sizeOrZero(const std::string& file)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

// The options that go on with the stopped run.
std::string resumingCommand(const Checkpoint& checkpoint)
{
    const CheckpointSettings& settings = checkpoint.settings;
    // The seed is spelled out even if it came from the clock, since a new clock seed would be
    // another run. Format and alphabet appear only when they are not "tessaly" and "bytes".
    return "tessaly --data " + checkpoint.data.name +
           (settings.exhaustive ? std::string(" --exhaustive") : " --orderings " + std::to_string(settings.orderings)) +
           " --seed " + std::to_string(settings.seed) + " --reference " + settings.reference +
           (settings.format == "tessaly" ? "" : " --format " + settings.format) +
           (settings.alphabet == "bytes" ? "" : " --alphabet " + settings.alphabet);
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

} // namespace

std::optional<Checkpoint> findResumePoint(const RunFiles& files, const DataFileStamp& stamp,
                                          CheckpointSettings& settings, const EarlierRuns& earlier,
                                          std::ostream& err)
{
    const std::optional<Checkpoint> checkpoint = readCheckpoint(files.checkpoint);
    const std::string stopped = checkpoint ? "the run of " + files.data + " that stopped after data set " +
                                                 std::to_string(checkpoint->done.size()) + " of " +
                                                 std::to_string(checkpoint->dataSets)
                                           : "";
    const bool treesLeft = consensusTreeCount(files.consensus) > 0;
    // A stopped run whose consensus trees are gone (removed by hand, or by
    // a workflow that removes a failed job's files) starts over.
    if (checkpoint && !checkpoint->finished && treesLeft) {
        CheckpointSettings now = settings;
        if (now.seedFromClock) {
            now.seed = checkpoint->settings.seed;
            now.seedFromClock = checkpoint->settings.seedFromClock;
        }
        const std::string change = dataFileChange(checkpoint->data, stamp);
        const std::vector<std::string> differ = settingsDiffer(checkpoint->settings, now);
        if (!earlier.optionsMode) {
            if (change.empty())
                err << "tessaly: note: " << files.checkpoint << " holds " << stopped << "; "
                    << resumingCommand(*checkpoint) << " would go on with it, this run starts over and appends\n";
        } else if (!earlier.append) {
            if (!change.empty())
                throw WorkingFolderError(files.checkpoint + " holds " + stopped +
                                         ", but the data file changed since (" + change +
                                         "): give --fresh to move its files aside and start over, or --append to "
                                         "start over and count its trees with this run's");
            if (!differ.empty())
                throw WorkingFolderError(files.checkpoint + " holds " + stopped + " with other settings (" +
                                         joined(differ) + "): give its settings to go on with it, or --fresh to "
                                         "move its files aside and start over");
            settings = now;
            return checkpoint;
        }
    }
    if (earlier.optionsMode && !earlier.append && treesLeft) {
        // The trees of a run on other data are not this data's to count.
        const std::string change = checkpoint && checkpoint->finished ? dataFileChange(checkpoint->data, stamp) : "";
        if (!change.empty())
            throw WorkingFolderError(files.consensus + " holds the consensus trees of a finished run on other data (" +
                                     files.checkpoint + ": " + change + "): give --fresh to move its files aside and "
                                     "start over; --append would count those trees with this run's");
        throw WorkingFolderError(files.consensus + " holds the consensus trees of a finished run: give --fresh to "
                                 "move its files aside, or --append to count its trees with this run's");
    }
    return std::nullopt;
}

void rewindTo(const Checkpoint& checkpoint, const RunFiles& files)
{
    const std::pair<const std::string&, std::uintmax_t> sizes[] = {{files.consensus, checkpoint.consensusBytes},
                                                                   {files.support, checkpoint.supportBytes}};
    // Both files are checked before either is cut, so a refusal leaves the two as they were.
    for (const auto& [file, size] : sizes) {
        if (sizeOrZero(file) < size)
            throw WorkingFolderError(file + " is shorter than when its run stopped, so that run cannot go on: give "
                                     "--fresh to move its files aside and start over");
    }
    for (const auto& [file, size] : sizes) {
        std::error_code error;
        // With 900 bytes recorded, a file of 1100 is cut to 900 and one of 900 is left alone. A
        // missing file recorded as 0 passes both loops untouched.
        if (sizeOrZero(file) > size)
            fs::resize_file(file, size, error);
        if (error)
            throw WorkingFolderError("cannot cut " + file + " back to its lines of the stopped run: " +
                                     error.message());
    }
}

// Call it once a data set's lines are in both files and before the checkpoint is written: sizes
// taken earlier would make rewindTo cut lines of a data set that counts as done.
void recordFileSizes(Checkpoint& checkpoint, const RunFiles& files)
{
    checkpoint.consensusBytes = sizeOrZero(files.consensus);
    checkpoint.supportBytes = sizeOrZero(files.support);
}

} // namespace tessaly
