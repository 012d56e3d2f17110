#include "tessaly/driver/CheckpointLog.h"

#include "common/Errors.h"
#include "tessaly/evaluation/ConsensusFile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

std::uintmax_t sizeOrZero(const std::string& file)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

// The stopped run to go on with, from the checkpoint file and consensus
// file, as CheckpointLog::start says; `settings` are the run's, whose seed
// from the clock gives way to the stopped run's. Reads nothing but the two
// files and writes nothing.
std::optional<Checkpoint> findResumePoint(const RunFiles& files, const DataFileStamp& stamp,
                                          const RecordedSettings& settings, const EarlierRuns& earlier,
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
        RecordedSettings now = settings;
        if (now.seedFromClock) {
            now.seed = checkpoint->settings.seed;
            now.seedFromClock = checkpoint->settings.seedFromClock;
        }
        const std::string change = dataFileChange(checkpoint->data, stamp);
        const std::vector<std::string> differ = settingsDiffer(checkpoint->settings, now);
        if (!earlier.optionsMode) {
            if (change.empty())
                err << "tessaly: note: " << files.checkpoint << " holds " << stopped << "; "
                    << commandFor(checkpoint->data.name, checkpoint->settings)
                    << " would go on with it, this run starts over and appends\n";
        } else if (!earlier.append) {
            // --append would count the data sets done twice.
            if (!change.empty())
                throw WorkingFolderError(files.checkpoint + " holds " + stopped +
                                         ", but the data file changed since (" + change +
                                         "): give --fresh to move its files aside and start over");
            if (!differ.empty())
                throw WorkingFolderError(files.checkpoint + " holds " + stopped + " with other settings (" +
                                         joined(differ) + "): give its settings to go on with it, or --fresh to "
                                         "move its files aside and start over");
            // Its lines in the consensus file are known by the sizes on its
            // data sets' lines alone.
            if (checkpoint->done.empty())
                throw WorkingFolderError(files.checkpoint + " holds a run of " + files.data +
                                         " that records no data set done (its line was cut short), so its trees in " +
                                         files.consensus + " cannot be told from earlier ones: give --fresh to move "
                                         "its files aside and start over");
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

// Cuts the consensus and support files back to their sizes at the
// checkpoint: the lines of a data set that was stopped before its
// checkpoint go. Throws WorkingFolderError, naming --fresh, and touches
// neither file, when one cannot be cut to its size.
// Why `file` cannot be cut back to `size`, at which it held a line per data
// set done (and the lines of earlier runs): the size must end a line after
// at least that many. Empty when it can.
std::string whyNotCutTo(const std::string& file, std::uintmax_t size, std::size_t done)
{
    if (sizeOrZero(file) < size)
        return file + " is shorter than when its run stopped";
    std::ifstream in(file, std::ios::binary);
    std::uintmax_t lines = 0;
    char last = '\n';
    std::array<char, 1 << 16> block{};
    for (std::uintmax_t left = size; left > 0 && in;) {
        in.read(block.data(), static_cast<std::streamsize>(std::min<std::uintmax_t>(left, block.size())));
        const auto got = static_cast<std::size_t>(in.gcount());
        lines += static_cast<std::uintmax_t>(std::count(block.begin(), block.begin() + got, '\n'));
        if (got > 0)
            last = block[got - 1];
        left -= got;
    }
    if (last != '\n')
        return "its checkpoint records a size of " + file + " (" + std::to_string(size) +
               " bytes) within a line";
    if (lines < done)
        return "its checkpoint records a size of " + file + " (" + std::to_string(size) + " bytes) that holds " +
               std::to_string(lines) + " lines, fewer than the " + std::to_string(done) + " data sets done";
    return "";
}

void rewindTo(const Checkpoint& checkpoint, const RunFiles& files)
{
    const std::pair<const std::string&, std::uintmax_t> sizes[] = {{files.consensus, checkpoint.consensusBytes},
                                                                   {files.support, checkpoint.supportBytes}};
    for (const auto& [file, size] : sizes) {
        const std::string why = whyNotCutTo(file, size, checkpoint.done.size());
        if (!why.empty())
            throw WorkingFolderError(why + ", so that run cannot go on: give --fresh to move its files "
                                     "aside and start over");
    }
    for (const auto& [file, size] : sizes) {
        std::error_code error;
        if (sizeOrZero(file) > size)
            fs::resize_file(file, size, error);
        if (error)
            throw WorkingFolderError("cannot cut " + file + " back to its lines of the stopped run: " +
                                     error.message());
    }
}

// The files that --fresh moves aside, each to NAME.k with the smallest k
// that none of them has yet, so that the files of one run stay together.
void moveAside(const std::vector<std::string>& files, std::ostream& err)
{
    std::error_code error;
    int k = 1;
    auto taken = [&](int suffix) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& file) {
            return fs::exists(fs::symlink_status(file + "." + std::to_string(suffix), error));
        });
    };
    while (taken(k))
        ++k;
    for (const std::string& file : files) {
        if (!fs::exists(fs::symlink_status(file, error)))
            continue;
        const std::string aside = file + "." + std::to_string(k);
        fs::rename(file, aside, error);
        if (error)
            throw WorkingFolderError("cannot move " + file + " aside to " + aside + ": " + error.message());
        err << "tessaly: note: " << file << " of an earlier run moved to " << aside << "\n";
    }
}

// Says how many consensus trees of earlier runs the report will count too.
void noteEarlierTrees(const std::string& consensusFile, std::ostream& err)
{
    const std::size_t trees = consensusTreeCount(consensusFile);
    if (trees > 0)
        err << "tessaly: note: " << consensusFile << " holds " << trees
            << " consensus trees of earlier runs; the report counts them together with this run's\n";
}

} // namespace

CheckpointLog::CheckpointLog(const RunFiles& files, const DataFileStamp& data, const RecordedSettings& settings,
                             int dataSets)
    : files_(files)
{
    checkpoint_.data = data;
    checkpoint_.settings = settings;
    checkpoint_.dataSets = dataSets;
}

bool CheckpointLog::start(const EarlierRuns& earlier, std::ostream& err)
{
    const std::optional<Checkpoint> resumed =
        earlier.fresh ? std::nullopt : findResumePoint(files_, checkpoint_.data, checkpoint_.settings, earlier, err);
    if (resumed) {
        rewindTo(*resumed, files_);
        checkpoint_.settings.seed = resumed->settings.seed;
        checkpoint_.settings.seedFromClock = resumed->settings.seedFromClock;
        checkpoint_.done = resumed->done;
        checkpoint_.generator = resumed->generator;
        err << "tessaly: note: going on with the run of " << files_.data << " after data set "
            << resumed->done.size() << " of " << resumed->dataSets << " (" << files_.checkpoint << ")\n";
    } else if (earlier.fresh) {
        moveAside(files_.earlierResults(), err);
    } else if (consensusTreeCount(files_.consensus) == 0) {
        // Support trees and a checkpoint without the consensus trees they
        // go with are an earlier run's: they would not match this run's.
        moveAside({files_.support, files_.checkpoint}, err);
    } else {
        noteEarlierTrees(files_.consensus, err);
    }
    resumed_ = resumed.has_value();
    return resumed_;
}

GlibcRandom CheckpointLog::generator() const
{
    return resumed_ ? GlibcRandom::fromState(checkpoint_.generator) : GlibcRandom(checkpoint_.settings.seed);
}

void CheckpointLog::recordDataSet(const RunSummary::DataSetFigures& figures, const std::string& generatorAfter)
{
    checkpoint_.done.push_back(figures);
    write(generatorAfter);
}

void CheckpointLog::recordFinished(const std::string& generator)
{
    checkpoint_.finished = true;
    write(generator);
}

void CheckpointLog::write(const std::string& generator)
{
    checkpoint_.generator = generator;
    checkpoint_.consensusBytes = sizeOrZero(files_.consensus);
    checkpoint_.supportBytes = sizeOrZero(files_.support);
    if (written_)
        appendToCheckpoint(files_.checkpoint, checkpoint_);
    else
        writeCheckpoint(files_.checkpoint, checkpoint_);
    written_ = true;
}

} // namespace tessaly
