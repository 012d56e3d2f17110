#include "tessaly/driver/RunSettings.h"

#include "common/Errors.h"
#include "common/WholeNumber.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tessaly {

namespace {

// A whole number of bytes as a limit file of the kernel gives it; nothing
// for "max" or anything else.
std::optional<unsigned long long> limitIn(const std::string& path)
{
    std::ifstream file(path);
    std::string word;
    if (!(file >> word))
        return std::nullopt;
    return parseWholeNumber(word.c_str(), ~0ULL / 10);
}

// The memory limit of the process's control group, version 2 or 1.
std::optional<unsigned long long> cgroupLimit()
{
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    while (std::getline(membership, line)) {
        if (line.rfind("0::", 0) == 0) {
            if (auto limit = limitIn("/sys/fs/cgroup" + line.substr(3) + "/memory.max"))
                return limit;
        }
    }
    return limitIn("/sys/fs/cgroup/memory/memory.limit_in_bytes");
}

// The address space the process has taken already.
unsigned long long addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            unsigned long long kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

int usableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return CPU_COUNT(&cores);
    return 1;
}

} // namespace

unsigned long long availableMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    unsigned long long memory = pages > 0 && pageSize > 0
                                    ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)
                                    : ~0ULL;
    if (auto limit = cgroupLimit())
        memory = std::min(memory, *limit);
    // Under an address-space limit (ulimit -v) what is mapped already
    // counts too. Threads whose stacks do not fit are not made, and their
    // work is done by the threads that are.
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        const unsigned long long taken = addressSpaceInUse();
        memory = std::min(memory, space.rlim_cur > taken ? space.rlim_cur - taken : 0);
    }
    return memory;
}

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
    settings.memoryBytes = availableMemoryBytes();
    return settings;
}

} // namespace tessaly
