/*
 * Turns the figures gathered during a run into one JSON document and writes it out in a single
 * step. The data sets' figures are copied as they come, while the share of zero distances and the
 * mean distance are worked out here, so the distances must be complete before the call. Figures
 * that are unknown or do not apply are null or left out, not written as 0.
 */
#include "tessaly/driver/RunSummary.h"

#include "common/Version.h"
#include "common/WorkingFiles.h"
#include "tessaly/driver/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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
    // The ordered variant keeps the keys in the order they are set here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json json;
    json["program"] = std::string("tessaly ") + TESSALY_VERSION;
    json["finished"] = utcNow();
    json["settings"] = {{"data", summary.dataFile},
                        {"reference", summary.reference},
                        {"reference_chosen_by", summary.referenceByName ? "data file name" : "option"},
                        {"mode", summary.exhaustive ? "exhaustive" : "random"},
                        {"orderings", summary.exhaustive ? nlohmann::ordered_json(nullptr)
                                                         : nlohmann::ordered_json(summary.orderings)},
                        {"seed", summary.seed},
                        {"seed_from_clock", summary.seedFromClock},
                        {"threads", summary.threads},
                        {"asked_by", summary.optionsMode ? "options" : "dialogue"},
                        {"format", summary.format},
                        {"alphabet", alphabetName(summary.alphabet)}};
    // Made an array explicitly, so that a run without data sets writes [] and not null.
    nlohmann::ordered_json sets = nlohmann::ordered_json::array();
    for (const auto& set : summary.dataSets) {
        nlohmann::ordered_json entry = {{"data_set", set.number}, {"taxa", set.taxa}, {"sites", set.sites},
                                        {"tied_quartets", set.tiedQuartets}, {"splits", set.splits},
                                        {"mean_support", set.meanSupport}};
        // Without a comparison to the reference tree both keys are absent, so that a reader cannot
        // mistake "unknown" for "no errors".
        if (set.quartetErrors) {
            entry["quartet_errors"] = set.quartetErrors->quartets;
            entry["quartet_error_ties"] = set.quartetErrors->tied;
        }
        // Data sets are numbered from 1 and `characters` from 0, so data set 3 finds its counts at
        // index 2. A number of 0 would wrap to the largest size_t and fail the bounds test below.
        const std::size_t index = static_cast<std::size_t>(set.number) - 1;
        if (summary.alphabet == Alphabet::Bytes && index < summary.characters.size()) {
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
    const auto zeros = std::count(summary.distances.begin(), summary.distances.end(), 0LL);
    long double total = 0;
    for (long long distance : summary.distances)
        total += static_cast<long double>(distance);
    const double trees = static_cast<double>(summary.distances.size());
    // Distances 0, 0, 2 and 4 give 2 zeros, 50 percent and a mean of 1.5. With no consensus trees
    // the percentage and the mean are set to 0, which avoids dividing by zero.
    json["report"] = {{"consensus_trees", summary.distances.size()},
                      {"zeros", zeros},
                      {"zeros_percent", trees > 0 ? 100.0 * static_cast<double>(zeros) / trees : 0.0},
                      {"mean_distance", trees > 0 ? static_cast<double>(total / trees) : 0.0},
                      {"distances", summary.distances}};
    writeWholeFile(fileName, jsonText(json, 2) + "\n");
}

} // namespace tessaly
