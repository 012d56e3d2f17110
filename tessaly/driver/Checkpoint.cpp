#include "tessaly/driver/Checkpoint.h"

#include "common/Errors.h"
#include "common/ReplacingFile.h"
#include "common/WorkingFiles.h"
#include "tessaly/driver/JsonText.h"
#include "tessaly/random/GlibcRandom.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include <sys/stat.h>

namespace tessaly {

namespace {

using Json = nlohmann::ordered_json;

// The format of the file; a checkpoint of another format is not resumed.
constexpr int CHECKPOINT_FORMAT = 2;

// Each byte is xored in before the multiplication, and the product wraps at 64 bits as unsigned
// arithmetic does. An empty stream gives the start value.
std::string fnv1a(std::istream& in)
{
    std::uint64_t hash = 14695981039346656037ULL;
    std::array<char, 1 << 16> block{};
    while (in) {
        // The last read normally comes up short and fails the stream, yet gcount still tells how
        // many bytes it brought, so they are hashed before the loop ends.
        in.read(block.data(), block.size());
        for (std::streamsize k = 0; k < in.gcount(); ++k) {
            hash ^= static_cast<unsigned char>(block[static_cast<std::size_t>(k)]);
            hash *= 1099511628211ULL;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

bool DataFileStamp::operator==(const DataFileStamp& other) const
{
    return dataFileChange(*this, other).empty();
}

std::string dataFileChange(const DataFileStamp& recorded, const DataFileStamp& now)
{
    // The checkpoint holds the name as JSON does (bytes beyond UTF-8 as
    // U+FFFD); another name of the same file (./data.txt, its whole path,
    // a link) is the same data file.
    std::error_code error;
    if (asJsonWrites(recorded.name) != asJsonWrites(now.name) &&
        !std::filesystem::equivalent(recorded.name, now.name, error))
        return "it was " + recorded.name;
    if (recorded.size != now.size)
        return "its size";
    if (recorded.checksum != now.checksum)
        return "its contents";
    if (recorded.modified != now.modified)
        return "its time";
    return "";
}

DataFileStamp stampDataFile(const std::string& name)
{
    struct stat info {};
    std::ifstream in(name, std::ios::binary);
    if (!in || stat(name.c_str(), &info) != 0)
        throw WorkingFolderError("cannot read the data file " + name + " to stamp the checkpoint");
    DataFileStamp stamp;
    stamp.name = name;
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast comes first so
    // that the product is taken in 64 bits.
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.checksum = fnv1a(in);
    return stamp;
}

std::string referenceChecksum(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw WorkingFolderError("cannot read the reference tree file " + name + " to stamp the checkpoint");
    return fnv1a(in);
}

namespace {

// The first line: what the run is.
std::string headLine(const Checkpoint& checkpoint)
{
    const RecordedSettings& recorded = checkpoint.settings;
    Json settings = {{"exhaustive", recorded.exhaustive}, {"orderings", recorded.orderings},
                     {"seed", recorded.seed}, {"seed_from_clock", recorded.seedFromClock},
                     {"reference", recorded.reference}};
    for (const auto& [key, name] : namedSettings(recorded))
        settings[key] = name;
    // The invariants' checkpoint stays as it was: no scorer is the invariants.
    if (!recorded.scoring.isDefault()) {
        for (const auto& [key, name] : scoringSettings(recorded.scoring))
            settings[key] = name;
    }
    settings["reference_checksum"] = recorded.referenceChecksum;
    const Json head = {
        {"checkpoint_format", CHECKPOINT_FORMAT},
        {"data", {{"file", checkpoint.data.name}, {"size", checkpoint.data.size},
                  {"modified", checkpoint.data.modified}, {"checksum", checkpoint.data.checksum}}},
        {"settings", settings},
        {"data_sets", checkpoint.dataSets}};
    return jsonText(head) + "\n";
}

// A line per data set done: its figures, and, on the last, where the run
// stands after it.
std::string doneLine(const RunSummary::DataSetFigures& set, const Checkpoint* after)
{
    Json line = {{"done", {set.number, set.taxa, set.sites, set.tiedQuartets, set.splits, set.meanSupport}}};
    if (set.quartetErrors)
        line["quartet_errors"] = {set.quartetErrors->quartets, set.quartetErrors->tied};
    if (after) {
        line["generator"] = after->generator;
        line["consensus_bytes"] = after->consensusBytes;
        line["support_bytes"] = after->supportBytes;
    }
    return jsonText(line) + "\n";
}

const char* const FINISHED_LINE = "{\"finished\":true}\n";

} // namespace

std::string checkpointText(const Checkpoint& checkpoint)
{
    std::string text = headLine(checkpoint);
    for (std::size_t k = 0; k < checkpoint.done.size(); ++k)
        text += doneLine(checkpoint.done[k], k + 1 == checkpoint.done.size() ? &checkpoint : nullptr);
    if (checkpoint.finished)
        text += FINISHED_LINE;
    return text;
}

void writeCheckpoint(const std::string& fileName, const Checkpoint& checkpoint)
{
    ReplacingFile file(fileName);
    file.stream() << checkpointText(checkpoint);
    file.commit();
}

// Only the last data set goes out, so the caller has to append after each one, and done must not
// be empty unless finished is set. Once it is set no figures are written, so the last data set
// must be in the file before that.
void appendToCheckpoint(const std::string& fileName, const Checkpoint& checkpoint)
{
    appendWhole(fileName, checkpoint.finished ? FINISHED_LINE : doneLine(checkpoint.done.back(), &checkpoint));
}

std::optional<Checkpoint> readCheckpoint(const std::string& fileName)
{
    const std::optional<std::string> text = readRegularFile(fileName, std::size_t{1} << 30);
    if (!text) {
        requireRegularOrMissing(fileName);
        return std::nullopt;
    }
    return checkpointFromText(*text, fileName);
}

namespace {

// A whole number of type T: a number of another kind or beyond T's range,
// as a damaged or hand-made file may hold, is no checkpoint.
template <class T>
T wholeNumber(const Json& value)
{
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            throw std::runtime_error("a number beyond its range");
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        if (number < 0 && (!std::is_signed_v<T> || number < static_cast<std::int64_t>(std::numeric_limits<T>::min())))
            throw std::runtime_error("a number beyond its range");
        const auto most = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (number >= 0 && static_cast<std::uint64_t>(number) > most)
            throw std::runtime_error("a number beyond its range");
        return static_cast<T>(number);
    }
    throw std::runtime_error("no whole number");
}

} // namespace

Checkpoint checkpointFromText(const std::string& text, const std::string& fileName)
{
    Checkpoint checkpoint;
    try {
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);
        const Json head = Json::parse(line);
        if (wholeNumber<int>(head.at("checkpoint_format")) != CHECKPOINT_FORMAT)
            throw std::runtime_error("another format");
        const Json& data = head.at("data");
        checkpoint.data = {data.at("file").get<std::string>(), wholeNumber<std::uintmax_t>(data.at("size")),
                           wholeNumber<std::int64_t>(data.at("modified")), data.at("checksum").get<std::string>()};
        const Json& settings = head.at("settings");
        RecordedSettings& recorded = checkpoint.settings;
        recorded.exhaustive = settings.at("exhaustive").get<bool>();
        recorded.orderings = wholeNumber<int>(settings.at("orderings"));
        recorded.seed = wholeNumber<unsigned>(settings.at("seed"));
        recorded.seedFromClock = settings.at("seed_from_clock").get<bool>();
        recorded.reference = settings.at("reference").get<std::string>();
        recorded.referenceChecksum = settings.at("reference_checksum").get<std::string>();
        for (const auto& named : namedSettings(recorded))
            if (!setNamedSetting(recorded, named.first, settings.at(named.first).get<std::string>()))
                throw std::runtime_error("an unknown " + named.first);
        if (settings.contains("scorer")) {
            const auto scorer = scorerNamed(settings.at("scorer").get<std::string>());
            const auto model = modelNamed(settings.at("model").get<std::string>());
            const std::string weights = settings.at("weights").get<std::string>();
            if (!scorer || !model || (weights != "yes" && weights != "no"))
                throw std::runtime_error("an unknown scorer");
            recorded.scoring = ScoringSettings{*scorer, *model, weights == "yes"};
        }
        checkpoint.dataSets = wholeNumber<int>(head.at("data_sets"));
        while (std::getline(lines, line)) {
            // A last line without its line end was cut short while it was
            // written: the run goes on from the line before.
            if (lines.eof())
                break;
            const Json entry = Json::parse(line);
            if (entry.contains("finished")) {
                checkpoint.finished = true;
                continue;
            }
            const Json& set = entry.at("done");
            checkpoint.done.push_back({wholeNumber<int>(set.at(0)), wholeNumber<int>(set.at(1)),
                                       wholeNumber<std::size_t>(set.at(2)), wholeNumber<std::uint64_t>(set.at(3)),
                                       wholeNumber<int>(set.at(4)),
                                       set.at(5).get<double>()});
            if (entry.contains("quartet_errors"))
                checkpoint.done.back().quartetErrors = RunSummary::QuartetErrors{
                    wholeNumber<std::uint64_t>(entry.at("quartet_errors").at(0)),
                    wholeNumber<std::uint64_t>(entry.at("quartet_errors").at(1))};
            if (entry.contains("generator")) {
                checkpoint.generator = entry.at("generator").get<std::string>();
                checkpoint.consensusBytes = wholeNumber<std::uintmax_t>(entry.at("consensus_bytes"));
                checkpoint.supportBytes = wholeNumber<std::uintmax_t>(entry.at("support_bytes"));
            }
        }
        if (!checkpoint.done.empty())
            GlibcRandom::fromState(checkpoint.generator);
    } catch (const std::exception&) {
        throw WorkingFolderError(fileName + " is no checkpoint of this version of tessaly: move it away, or give "
                                 "--fresh to start the run over");
    }
    // The data sets are done in order: a line out of its place, or more
    // lines than data sets, is a damaged file, not a run to go on with.
    for (std::size_t k = 0; k < checkpoint.done.size(); ++k) {
        const int number = checkpoint.done[k].number;
        if (number != static_cast<int>(k) + 1 || number > checkpoint.dataSets)
            throw WorkingFolderError(fileName + " is damaged: its line for data set " + std::to_string(k + 1) +
                                     " of " + std::to_string(checkpoint.dataSets) + " records data set " +
                                     std::to_string(number) + ": give --fresh to move the run's files aside and "
                                     "start over");
    }
    return checkpoint;
}

} // namespace tessaly
