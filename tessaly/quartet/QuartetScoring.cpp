#include "tessaly/quartet/QuartetScoring.h"

#include <cstddef>

namespace tessaly {

namespace {

template <typename T>
struct Named {
    T value;
    const char* name;
};

constexpr Named<Scorer> SCORERS[] = {
    {Scorer::Invariants, "invariants"}, {Scorer::FourPoint, "four-point"}, {Scorer::Likelihood, "ml"}};
constexpr Named<Model> MODELS[] = {{Model::JukesCantor, "jc"}, {Model::Kimura2P, "k2p"}};

template <typename T, std::size_t N>
std::vector<std::string> namesIn(const Named<T> (&table)[N])
{
    std::vector<std::string> names;
    for (const Named<T>& entry : table)
        names.emplace_back(entry.name);
    return names;
}

template <typename T, std::size_t N>
std::optional<T> valueIn(const Named<T> (&table)[N], const std::string& name)
{
    for (const Named<T>& entry : table) {
        if (name == entry.name)
            return entry.value;
    }
    return std::nullopt;
}

template <typename T, std::size_t N>
std::string nameIn(const Named<T> (&table)[N], T value)
{
    for (const Named<T>& entry : table) {
        if (value == entry.value)
            return entry.name;
    }
    return {};
}

} // namespace

std::vector<std::string> scorerNames() { return namesIn(SCORERS); }
std::vector<std::string> modelNames() { return namesIn(MODELS); }
std::optional<Scorer> scorerNamed(const std::string& name) { return valueIn(SCORERS, name); }
std::optional<Model> modelNamed(const std::string& name) { return valueIn(MODELS, name); }
std::string nameOf(Scorer scorer) { return nameIn(SCORERS, scorer); }
std::string nameOf(Model model) { return nameIn(MODELS, model); }

std::string describe(const ScoringSettings& settings)
{
    // The invariants are of the Jukes-Cantor model alone.
    if (settings.scorer == Scorer::Invariants)
        return nameOf(settings.scorer);
    return nameOf(settings.scorer) + ", " + nameOf(settings.model) + (settings.weights ? ", weights" : "");
}

} // namespace tessaly
