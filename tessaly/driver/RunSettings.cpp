#include "RunSettings.h"

#include "DataFileCheck.h"
#include "Errors.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <sched.h>

namespace tessaly {

std::optional<unsigned long long> parseWholeNumber(const char* text, unsigned long long largest)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    unsigned long long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long long>(*c - '0');
        if (value > largest)
            return std::nullopt;
    }
    return value;
}

namespace {

int usableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return CPU_COUNT(&cores);
    return 1;
}

} // namespace

RunSettings settingsFromEnvironment()
{
    RunSettings settings;
    if (const char* seed = std::getenv("TESSALY_SEED")) {
        auto value = parseWholeNumber(seed, UINT_MAX);
        if (!value)
            throw UserError("TESSALY_SEED must be a whole number from 0 to " + std::to_string(UINT_MAX) +
                            ", not '" + seed + "'");
        settings.seed = static_cast<unsigned>(*value);
    }
    settings.threads = usableCores();
    if (const char* threads = std::getenv("TESSALY_THREADS")) {
        auto value = parseWholeNumber(threads, 4096);
        if (!value || *value == 0)
            throw UserError(std::string("TESSALY_THREADS must be a whole number from 1 to 4096, not '") + threads + "'");
        settings.threads = static_cast<int>(*value);
    }
    settings.memoryBytes = physicalMemoryBytes();
    return settings;
}

} // namespace tessaly
