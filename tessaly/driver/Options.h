#pragma once

#include "format/Alphabet.h"
#include "format/Formats.h"
#include "tessaly/quartet/QuartetScoring.h"

#include <optional>
#include <ostream>
#include <string>

namespace tessaly {

// The most threads a run is given, by --threads or TESSALY_THREADS.
constexpr int MAX_THREADS = 4096;

// Exhaustive mode writes at most 10^EXHAUSTIVE_POWER trees per data set
// unless forced.
constexpr int EXHAUSTIVE_POWER = 7;

// What the command line asks for. Without --data the run is the dialogue;
// --seed, --threads, --reference, --phylip, --quiet, --format, --alphabet
// and the scorer's options apply to it too.
struct Options {
    std::optional<std::string> data;       // the data file: no question is asked
    std::optional<int> orderings;          // random mode with this many orders
    bool exhaustive = false;               // every start quartet with every order
    std::optional<std::string> reference;  // the reference tree file
    bool noReference = false;              // none, whatever the data file's name chooses
    std::optional<std::string> out;        // the folder of the run's files
    bool compare = false;                  // a finished run's trees with the reference, inferring nothing
    std::optional<std::string> phylip;     // the PHYLIP folder, instead of set-up's lines
    std::optional<unsigned> seed;
    std::optional<int> threads;
    bool quiet = false;  // no progress; PHYLIP's screen output to phylip.log
    bool fresh = false;  // move earlier consensus trees and report aside
    bool append = false; // count a finished run's consensus trees with this run's
    bool force = false;  // exhaustive mode however many trees
    std::optional<Format> format;
    std::optional<Alphabet> alphabet;
    std::optional<Scorer> scorer;
    std::optional<Model> model;
    bool weights = false;  // the likelihood's posterior weights in the puzzling

    std::string commandLine;  // as given, for the log

    // Options mode: with --data nothing is asked; otherwise the dialogue.
    bool optionsMode() const { return data.has_value(); }
};

// Parses the arguments after the program name. Returns nothing when --help
// or --version was asked for and has been written to `out`. Throws
// UsageError (status 2) for an unknown or malformed option and for options
// that contradict each other or are missing.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::ostream& out);

} // namespace tessaly
