#include "tessaly/driver/RunSummary.h"

#include "common/Version.h"
#include "common/WorkingFiles.h"
#include "tessaly/evaluation/Report.h"
#include "tessaly/driver/JsonText.h"

#include <nlohmann/json.hpp>

#include <ctime>

namespace tessaly {

namespace {

// The format gives 20 characters, as in YYYY-MM-DDTHH:MM:SSZ, so the buffer of 32 has room for
// them and the closing null.
std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

void writeRunSummary(const std::string& fileName, const RunSummary& summary)
{
    nlohmann::ordered_json json;
    json["program"] = std::string("tessaly ") + TESSALY_VERSION;
    // What varies with the run and its machine, and nothing else does: the
    // rest is the same for every thread count, and for a run that went on.
    json["finished"] = utcNow();
    json["threads"] = summary.threads;
    const RecordedSettings& settings = summary.settings;
    json["settings"] = {{"data", summary.dataFile},
                        // No reference: nothing was compared, and nothing chose one.
                        {"reference", settings.reference.empty() ? nlohmann::ordered_json(nullptr)
                                                                 : nlohmann::ordered_json(settings.reference)},
                        {"reference_chosen_by", settings.reference.empty() ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(summary.referenceByName ? "data file name"
                                                                                                 : "option")},
                        {"mode", settings.exhaustive ? "exhaustive" : "random"},
                        {"orderings", settings.exhaustive ? nlohmann::ordered_json(nullptr)
                                                          : nlohmann::ordered_json(settings.orderings)},
                        {"seed", settings.seed},
                        {"seed_from_clock", settings.seedFromClock},
                        {"asked_by", summary.optionsMode ? "options" : "dialogue"}};
    for (const auto& [key, name] : namedSettings(settings))
        json["settings"][key] = name;
    for (const auto& [key, name] : scoringSettings(settings.scoring))
        json["settings"][key] = name;
    if (summary.compared)
        json["settings"]["quartet_errors"] = "not counted: the trees were compared after the run, by --compare";
    nlohmann::ordered_json sets = nlohmann::ordered_json::array();
    for (const auto& set : summary.dataSets) {
        nlohmann::ordered_json entry = {{"data_set", set.number}, {"taxa", set.taxa}, {"sites", set.sites},
                                        {"tied_quartets", set.tiedQuartets}, {"splits", set.splits},
                                        {"mean_support", set.meanSupport}};
        if (set.quartetErrors) {
            entry["quartet_errors"] = set.quartetErrors->quartets;
            entry["quartet_error_ties"] = set.quartetErrors->tied;
        }
        const std::size_t index = static_cast<std::size_t>(set.number) - 1;
        if (settings.alphabet == Alphabet::Bytes && index < summary.characters.size()) {
            const CharacterCounts& c = summary.characters[index];
            entry["characters"] = {{"lower_case", c.lowerCase},       {"U", c.u},
                                   {"N_?_.", c.missing},              {"other_iupac", c.ambiguity},
                                   {"other_letters", c.otherLetters}, {"other", c.other},
                                   {"looks_like_protein", c.looksLikeProtein},
                                   {"looks_like_0_1", c.looksLikeBinary}};
        }
        sets.push_back(entry);
    }
    json["data_sets"] = sets;
    const ReportFigures report = reportFigures(summary.distances);
    json["report"] = {{"consensus_trees", summary.distances.size()},
                      {"zeros", report.zeros},
                      {"zeros_percent", report.zerosPercent},
                      {"mean_distance", report.meanDistance},
                      {"distances", summary.distances}};
    writeWholeFile(fileName, jsonText(json, 2) + "\n");
}

} // namespace tessaly
