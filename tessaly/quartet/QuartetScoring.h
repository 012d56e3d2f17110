#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// How the quartets of a data set are scored.
enum class Scorer {
    Invariants,  // the 49 Jukes-Cantor invariants at the class frequencies
    FourPoint,   // the pairing with the shortest two paths by pairwise distances
};

// The substitution model of the distances.
enum class Model {
    JukesCantor,
    Kimura2P,  // transitions against transversions
};

struct ScoringSettings {
    Scorer scorer = Scorer::Invariants;
    Model model = Model::JukesCantor;

    // The default: the invariants, as the puzzling has always scored.
    bool isDefault() const { return scorer == Scorer::Invariants; }
};

// The names of the command line: invariants, four-point; jc, k2p.
std::vector<std::string> scorerNames();
std::vector<std::string> modelNames();
std::optional<Scorer> scorerNamed(const std::string& name);
std::optional<Model> modelNamed(const std::string& name);
std::string nameOf(Scorer scorer);
std::string nameOf(Model model);

// The settings in one phrase for the log and the summary, such as
// "four-point, k2p" or "invariants".
std::string describe(const ScoringSettings& settings);

} // namespace tessaly
