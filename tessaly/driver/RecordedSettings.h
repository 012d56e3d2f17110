#pragma once

#include "format/Alphabet.h"
#include "format/Formats.h"
#include "tessaly/quartet/QuartetScoring.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// The settings that decide a run's files besides the data file: the
// checkpoint records them, and resumes only a run of the same ones, and
// the summary records them for whoever repeats the run.
struct RecordedSettings {
    bool exhaustive = false;
    int orderings = 0;
    unsigned seed = 0;
    bool seedFromClock = false;
    std::string reference;
    std::string referenceChecksum{};  // the quartet errors of the data sets done count against it
    Format format = Format::Tessaly;  // the data file's
    Alphabet alphabet = Alphabet::Bytes;
    ScoringSettings scoring;  // the invariants, unless --scorer chose another
};

// The scorer's settings as the checkpoint and the summary write them:
// scorer, and beside another scorer than the invariants model and weights.
std::vector<std::pair<std::string, std::string>> scoringSettings(const ScoringSettings& scoring);

// The settings chosen by name with an option of their own (--format,
// --alphabet), in the order the checkpoint and the summary write them:
// each as its key there, which is its option's name too, and the name of
// its value.
std::vector<std::pair<std::string, std::string>> namedSettings(const RecordedSettings& settings);

// Sets the named setting `key` to the value `name` names; false for a key
// or a name of none.
bool setNamedSetting(RecordedSettings& settings, const std::string& key, const std::string& name);

// How the settings of a run differ from those of its checkpoint, one entry
// per setting ("orderings 100, now 200"); empty when they are the same.
std::vector<std::string> settingsDiffer(const RecordedSettings& recorded, const RecordedSettings& now);

// The command that asks for these settings on `dataFile`; a named setting
// at its default is left out.
std::string commandFor(const std::string& dataFile, const RecordedSettings& settings);

} // namespace tessaly
