#include "tessaly/driver/RunSettings.h"

#include "common/Errors.h"
#include "common/WholeNumber.h"
#include "tessaly/driver/MemoryLimit.h"
#include "tessaly/driver/Options.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <sched.h>

namespace tessaly {

namespace {

int usableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return CPU_COUNT(&cores);
    return 1;
}

ScoringSettings scoringFor(const Options& options)
{
    ScoringSettings scoring;
    if (options.scorer) {
        scoring.scorer = *options.scorer;
    } else if (const char* scorer = std::getenv("TESSALY_SCORER")) {
        const auto named = scorerNamed(scorer);
        if (!named)
            throw UserError(std::string("TESSALY_SCORER must be invariants, four-point or ml, not '") + scorer + "'");
        scoring.scorer = *named;
    }
    // The invariants are of the Jukes-Cantor model alone.
    if (options.model && scoring.scorer == Scorer::Invariants)
        throw UsageError("--model goes with --scorer four-point or ml; see tessaly --help");
    if (options.weights && scoring.scorer != Scorer::Likelihood)
        throw UsageError("--weights goes with --scorer ml; see tessaly --help");
    scoring.model = options.model.value_or(Model::JukesCantor);
    scoring.weights = options.weights;
    return scoring;
}

} // namespace

RunSettings settingsFor(const Options& options)
{
    // A variable is read only when its option is absent, so that the option
    // decides whatever the variable holds.
    RunSettings settings;
    if (options.seed) {
        settings.seed = options.seed;
    } else if (const char* seed = std::getenv("TESSALY_SEED")) {
        auto value = parseWholeNumber(seed, UINT_MAX);
        if (!value)
            throw UserError("TESSALY_SEED must be a whole number from 0 to " + std::to_string(UINT_MAX) +
                            ", not '" + seed + "'");
        settings.seed = static_cast<unsigned>(*value);
    }
    settings.threads = usableCores();
    if (options.threads) {
        settings.threads = *options.threads;
    } else if (const char* threads = std::getenv("TESSALY_THREADS")) {
        auto value = parseWholeNumber(threads, MAX_THREADS);
        if (!value || *value == 0)
            throw UserError("TESSALY_THREADS must be a whole number from 1 to " + std::to_string(MAX_THREADS) +
                            ", not '" + threads + "'");
        settings.threads = static_cast<int>(*value);
    }
    if (options.format) {
        settings.format = options.format;
    } else if (const char* format = std::getenv("TESSALY_FORMAT")) {
        settings.format = formatNamed(format);
        if (!settings.format) {
            std::string names;
            for (const std::string& name : formatNames())
                names += (names.empty() ? "" : ", ") + name;
            throw UserError("TESSALY_FORMAT must be one of " + names + ", not '" + format + "'");
        }
    }
    if (options.alphabet) {
        settings.alphabet = *options.alphabet;
    } else if (const char* alphabet = std::getenv("TESSALY_ALPHABET")) {
        const auto named = alphabetNamed(alphabet);
        if (!named)
            throw UserError(std::string("TESSALY_ALPHABET must be bytes or dna, not '") + alphabet + "'");
        settings.alphabet = *named;
    }
    settings.scoring = scoringFor(options);
    settings.memoryBytes = availableMemoryBytes();
    return settings;
}

} // namespace tessaly
