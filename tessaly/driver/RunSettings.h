#pragma once

#include "format/Alphabet.h"
#include "format/Formats.h"
#include "tessaly/driver/Options.h"

#include <optional>

namespace tessaly {

// The most threads a run is given.
constexpr int MAX_THREADS = 4096;

// Exhaustive mode writes at most 10^EXHAUSTIVE_POWER trees per data set
// unless forced.
constexpr int EXHAUSTIVE_POWER = 7;

struct RunSettings {
    std::optional<unsigned> seed;       // --seed or TESSALY_SEED; otherwise the calendar time
    int threads = 1;                    // --threads or TESSALY_THREADS; otherwise the cores
    unsigned long long memoryBytes = 0; // what the data and a data set's work may take
    std::optional<Format> format;       // --format or TESSALY_FORMAT; otherwise today's, others named
    Alphabet alphabet = Alphabet::Bytes;  // --alphabet or TESSALY_ALPHABET
};

// The seed, the threads, the format and the alphabet of the options, or
// else of TESSALY_SEED, TESSALY_THREADS, TESSALY_FORMAT and
// TESSALY_ALPHABET; a malformed variable whose option is absent is a
// UserError.
RunSettings settingsFor(const Options& options);

} // namespace tessaly
