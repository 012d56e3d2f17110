#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// How the quartets of a data set are scored.
enum class Scorer {
    Invariants,  // the 49 Jukes-Cantor invariants at the class frequencies
    FourPoint,   // the pairing with the shortest two paths by pairwise distances
    Likelihood,  // the topology of highest likelihood, its five branch lengths fitted
};

// The substitution model of the distances and the likelihood.
enum class Model {
    JukesCantor,
    Kimura2P,  // transitions against transversions
};

struct ScoringSettings {
    Scorer scorer = Scorer::Invariants;
    Model model = Model::JukesCantor;
    bool weights = false;  // the likelihood's posterior weights go to the puzzling

    // The default: the invariants, as the puzzling has always scored.
    bool isDefault() const { return scorer == Scorer::Invariants; }
};

// The names of the command line: invariants, four-point, ml; jc, k2p.
std::vector<std::string> scorerNames();
std::vector<std::string> modelNames();
std::optional<Scorer> scorerNamed(const std::string& name);
std::optional<Model> modelNamed(const std::string& name);
std::string nameOf(Scorer scorer);
std::string nameOf(Model model);

// The settings in one phrase for the log and the summary, such as
// "four-point, k2p", "ml, jc, weights" or "invariants".
std::string describe(const ScoringSettings& settings);

} // namespace tessaly
