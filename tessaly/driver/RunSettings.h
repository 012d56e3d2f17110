#pragma once

#include <optional>

namespace tessaly {

struct RunSettings {
    std::optional<unsigned> seed;       // TESSALY_SEED; otherwise the calendar time
    int threads = 1;                    // TESSALY_THREADS; otherwise the usable cores
    unsigned long long memoryBytes = 0; // what the data and a data set's work may take
};

// Reads TESSALY_SEED and TESSALY_THREADS; a malformed value is a UserError.
RunSettings settingsFromEnvironment();

// The memory the run may take: the machine's, or less under a control
// group's memory limit or an address-space limit.
unsigned long long availableMemoryBytes();

// Parses a whole number from 0 to `largest`, digits only; nothing when the
// text is anything else.
std::optional<unsigned long long> parseWholeNumber(const char* text, unsigned long long largest);

} // namespace tessaly
