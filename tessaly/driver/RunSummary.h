#pragma once

#include "format/Alphabet.h"
#include "tessaly/driver/RecordedSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// What a run did, so that it can be traced and repeated afterwards.
struct RunSummary {
    std::string dataFile;
    RecordedSettings settings;
    bool referenceByName = false;  // chosen by the data file's name, not given
    int threads = 1;
    bool optionsMode = false;
    bool compared = false;  // by --compare, after the run: no table filled, no quartet errors counted
    struct QuartetErrors {
        std::uint64_t quartets = 0;
        std::uint64_t tied = 0;
    };
    struct DataSetFigures {
        int number = 0;
        int taxa = 0;
        std::size_t sites = 0;
        std::uint64_t tiedQuartets = 0;
        int splits = 0;          // of the consensus tree
        double meanSupport = 0;  // of those splits, in percent
        // The quartets whose topology differs from the reference tree's,
        // and the ties among them; unknown for a data set whose table was
        // filled without the reference.
        std::optional<QuartetErrors> quartetErrors = std::nullopt;
    };
    std::vector<DataSetFigures> dataSets;
    std::vector<CharacterCounts> characters;  // of every data set of the file, in order
    std::vector<long long> distances;  // one per consensus tree of the report
};

// Writes the summary as JSON to `fileName`, beside the report: the version,
// the time, the settings, every data set's size, ties, consensus splits
// with their mean support and (under the bytes alphabet) characters besides
// A C G T -, every consensus tree's distance and the report's figures.
void writeRunSummary(const std::string& fileName, const RunSummary& summary);

} // namespace tessaly
