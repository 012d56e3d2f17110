#include "tessaly/driver/RecordedSettings.h"

#include "tessaly/driver/JsonText.h"

#include <optional>

namespace tessaly {

namespace {

// Every named setting once, as its key and its member: a setting chosen by
// name is added here alone, with a nameOf and a named for its type.
template <class Visit>
void forEachNamedSetting(Visit&& visit)
{
    visit("format", &RecordedSettings::format);
    visit("alphabet", &RecordedSettings::alphabet);
}

std::string nameOf(Format format) { return formatName(format); }
std::string nameOf(Alphabet alphabet) { return alphabetName(alphabet); }

std::optional<Format> named(const std::string& name, Format) { return formatNamed(name); }
std::optional<Alphabet> named(const std::string& name, Alphabet) { return alphabetNamed(name); }

std::string modeOf(const RecordedSettings& settings)
{
    return settings.exhaustive ? "exhaustive mode" : "orderings " + std::to_string(settings.orderings);
}

} // namespace

std::vector<std::pair<std::string, std::string>> namedSettings(const RecordedSettings& settings)
{
    std::vector<std::pair<std::string, std::string>> named;
    forEachNamedSetting([&](const char* key, auto member) { named.emplace_back(key, nameOf(settings.*member)); });
    return named;
}

bool setNamedSetting(RecordedSettings& settings, const std::string& key, const std::string& name)
{
    bool set = false;
    forEachNamedSetting([&](const char* setting, auto member) {
        if (key != setting)
            return;
        const auto value = named(name, settings.*member);
        if (value)
            settings.*member = *value;
        set = value.has_value();
    });
    return set;
}

std::vector<std::pair<std::string, std::string>> scoringSettings(const ScoringSettings& scoring)
{
    std::vector<std::pair<std::string, std::string>> written{{"scorer", nameOf(scoring.scorer)}};
    if (!scoring.isDefault()) {
        written.emplace_back("model", nameOf(scoring.model));
        written.emplace_back("weights", scoring.weights ? "yes" : "no");
    }
    return written;
}

std::vector<std::string> settingsDiffer(const RecordedSettings& recorded, const RecordedSettings& now)
{
    std::vector<std::string> differ;
    if (modeOf(recorded) != modeOf(now))
        differ.push_back(modeOf(recorded) + ", now " + modeOf(now));
    if (recorded.seed != now.seed)
        differ.push_back("seed " + std::to_string(recorded.seed) + ", now " + std::to_string(now.seed));
    if (asJsonWrites(recorded.reference) != asJsonWrites(now.reference))
        differ.push_back("reference " + recorded.reference + ", now " + now.reference);
    else if (recorded.referenceChecksum != now.referenceChecksum)
        differ.push_back("reference " + now.reference + " holds another tree than when the run stopped");
    forEachNamedSetting([&](const char* key, auto member) {
        if (recorded.*member != now.*member)
            differ.push_back(std::string(key) + " " + nameOf(recorded.*member) + ", now " + nameOf(now.*member));
    });
    if (describe(recorded.scoring) != describe(now.scoring))
        differ.push_back("scorer " + describe(recorded.scoring) + ", now " + describe(now.scoring));
    return differ;
}

std::string commandFor(const std::string& dataFile, const RecordedSettings& settings)
{
    std::string command = "tessaly --data " + dataFile +
                          (settings.exhaustive ? std::string(" --exhaustive")
                                               : " --orderings " + std::to_string(settings.orderings)) +
                          " --seed " + std::to_string(settings.seed) + " --reference " + settings.reference;
    const RecordedSettings defaults;
    forEachNamedSetting([&](const char* key, auto member) {
        if (settings.*member != defaults.*member)
            command += std::string(" --") + key + " " + nameOf(settings.*member);
    });
    const ScoringSettings& scoring = settings.scoring;
    if (!scoring.isDefault())
        command += " --scorer " + nameOf(scoring.scorer) +
                   (scoring.model != Model::JukesCantor ? " --model " + nameOf(scoring.model) : std::string()) +
                   (scoring.weights ? " --weights" : "");
    return command;
}

} // namespace tessaly
