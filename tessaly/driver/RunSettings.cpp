#include "tessaly/driver/RunSettings.h"

#include "common/Errors.h"
#include "common/WholeNumber.h"
#include "tessaly/driver/Options.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include <sched.h>

namespace tessaly {

namespace {

// Counts the cores this process may run on, which an affinity mask can make fewer than the machine
// has. If the mask cannot be read, one core is assumed.
int usableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return CPU_COUNT(&cores);
    return 1;
}

// The option's value; without the option, the variable's as `named` reads
// it, which gives nothing for a word it does not take ("VARIABLE must be
// WHAT, not 'word'"). A variable is read only when its option is absent, so
// that the option decides whatever the variable holds.
template <typename T, typename Named>
std::optional<T> optionOrVariable(const std::optional<T>& option, const char* variable, Named named,
                                  const std::string& what)
{
    if (option)
        return option;
    const char* text = std::getenv(variable);
    if (!text)
        return std::nullopt;
    const std::optional<T> value = named(text);
    if (!value)
        throw UserError(std::string(variable) + " must be " + what + ", not '" + text + "'");
    return value;
}

ScoringSettings scoringFor(const Options& options)
{
    ScoringSettings scoring;
    scoring.scorer = optionOrVariable(options.scorer, "TESSALY_SCORER", scorerNamed, "invariants, four-point or ml")
                         .value_or(scoring.scorer);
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
    RunSettings settings;
    settings.seed = optionOrVariable(
        options.seed, "TESSALY_SEED",
        [](const char* text) -> std::optional<unsigned> {
            const auto value = parseWholeNumber(text, UINT_MAX);
            return value ? std::optional<unsigned>(static_cast<unsigned>(*value)) : std::nullopt;
        },
        "a whole number from 0 to " + std::to_string(UINT_MAX));
    settings.threads = optionOrVariable(
                           options.threads, "TESSALY_THREADS",
                           [](const char* text) -> std::optional<int> {
                               const auto value = parseWholeNumber(text, MAX_THREADS);
                               return value && *value > 0 ? std::optional<int>(static_cast<int>(*value))
                                                          : std::nullopt;
                           },
                           "a whole number from 1 to " + std::to_string(MAX_THREADS))
                           .value_or(usableCores());
    std::string formats;
    for (const std::string& name : formatNames())
        formats += (formats.empty() ? "" : ", ") + name;
    settings.format = optionOrVariable(options.format, "TESSALY_FORMAT", formatNamed, "one of " + formats);
    settings.alphabet = optionOrVariable(options.alphabet, "TESSALY_ALPHABET", alphabetNamed, "bytes or dna");
    settings.scoring = scoringFor(options);
    return settings;
}

} // namespace tessaly
