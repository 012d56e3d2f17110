#pragma once

#include "simulate/RandomTree.h"
#include "format/Formats.h"
#include "simulate/SubstitutionModel.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly::simulate {

struct SimulateOptions {
    std::string treeFile;       // --tree; or else --random-tree below
    std::size_t sites = 0;      // --sites, required
    std::size_t datasets = 1;   // --datasets
    std::uint64_t seed = 1;     // --seed
    double gapFraction = 0;     // --gaps
    std::string outputFile;     // --output; empty: standard output
    std::string referenceFile;  // --reference; empty: none written
    bool shuffle = false;       // --shuffle
    SubstitutionModel model;    // --model, --kappa, --freqs, --rates, --gamma,
                                // --gamma-categories, --pinv, --scale
    double diameter = 0;        // --diameter; 0: none. Sets model.scale once
                                // the tree is read.
    std::optional<RandomTreeShape> randomTree = std::nullopt;  // --random-tree, instead of --tree
    int taxa = 0;               // --taxa, with --random-tree
    Format format = Format::Tessaly;  // --format
};

struct CommandLine {
    bool answered = false;  // --help or --version has been written: nothing else to do
    SimulateOptions options;
};

// Reads the arguments after the program name as the other programs read
// theirs (CLI11): long options only (and -h, -V), each value as the next
// argument or after "=" (--sites 1000 or --sites=1000); a repeated option
// takes its last value. Throws UsageError with a one-line message that
// names the option first for an unknown option, a missing or bad value,
// an argument that is no option, a missing --sites,
// neither or both of --tree and --random-tree, --taxa without
// --random-tree or missing with it, a model option the model given does not use, or
// --diameter with --scale.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, std::ostream& out);

// The --help text.
std::string usageText();

} // namespace tessaly::simulate
