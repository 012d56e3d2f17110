#pragma once

#include "format/Alphabet.h"
#include "format/Formats.h"
#include "tessaly/quartet/QuartetScoring.h"

#include <optional>

namespace tessaly {

struct Options;

struct RunSettings {
    std::optional<unsigned> seed;       // --seed or TESSALY_SEED; otherwise the calendar time
    int threads = 1;                    // --threads or TESSALY_THREADS; otherwise the cores
    // What the data and a data set's work may take: read by the run once its
    // threads are made, since their stacks take some of it.
    unsigned long long memoryBytes = 0;
    std::optional<Format> format;       // --format or TESSALY_FORMAT; otherwise the mode's (RunPlan)
    std::optional<Alphabet> alphabet;   // --alphabet or TESSALY_ALPHABET; otherwise the mode's
    ScoringSettings scoring;              // --scorer or TESSALY_SCORER, --model, --weights
};

// The seed, the threads, the format, the alphabet and the scorer of the
// options, or else of TESSALY_SEED, TESSALY_THREADS, TESSALY_FORMAT,
// TESSALY_ALPHABET and TESSALY_SCORER; a malformed variable whose option
// is absent is a UserError, a model or weights that the scorer does not
// take a UsageError.
RunSettings settingsFor(const Options& options);

} // namespace tessaly
