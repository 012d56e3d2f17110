#include "tessaly/driver/MemoryLimit.h"

#include "common/WholeNumber.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tessaly {

namespace {

namespace fs = std::filesystem;

// A mounted control-group hierarchy that accounts memory.
struct Hierarchy {
    bool version2 = false;
    std::string root;      // the group at the mount point
    fs::path mountPoint;
};

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// The memory hierarchies of mountinfo: "ID PARENT DEV ROOT MOUNT OPTIONS
// [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS".
std::vector<Hierarchy> memoryHierarchies(const std::string& mountInfo)
{
    std::vector<Hierarchy> hierarchies;
    std::istringstream in(mountInfo);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (dash - fields.begin() < 6 || fields.end() - dash < 4)
            continue;
        const std::string& type = dash[1];
        const std::vector<std::string> options = split(dash[3], ',');
        const bool version1 = type == "cgroup" && std::find(options.begin(), options.end(), "memory") != options.end();
        // The kernel gives mount points whole and normal; any other path
        // could lead out of the root the limit files are read under.
        const fs::path mountPoint = fields[4];
        if (!mountPoint.is_absolute() || mountPoint.lexically_normal() != mountPoint)
            continue;
        if (type == "cgroup2" || version1)
            hierarchies.push_back({type == "cgroup2", fields[3], mountPoint});
    }
    return hierarchies;
}

// The smallest limit in the folder of `group` and its parents up to the
// hierarchy's mount point.
std::optional<unsigned long long> limitOnPath(const Hierarchy& hierarchy, const std::string& group,
                                              const fs::path& root, const LimitFileReader& limitFile)
{
    // A limit file of the kernel: a whole number of bytes, or "max".
    const auto limitIn = [&limitFile](const fs::path& path) -> std::optional<unsigned long long> {
        std::istringstream text(limitFile(path));
        std::string word;
        if (!(text >> word))
            return std::nullopt;
        return parseWholeNumber(word, ULLONG_MAX);
    };
    // The group as seen from the mount point; a group outside what is
    // mounted (another namespace) has only the mount point's group to go by.
    std::string below;
    if (hierarchy.root == "/")
        below = group;
    else if (group.compare(0, hierarchy.root.size(), hierarchy.root) == 0 &&
             (group.size() == hierarchy.root.size() || group[hierarchy.root.size()] == '/'))
        below = group.substr(hierarchy.root.size());
    const char* const limitName = hierarchy.version2 ? "memory.max" : "memory.limit_in_bytes";

    fs::path folder = root / hierarchy.mountPoint.relative_path();
    std::optional<unsigned long long> smallest = limitIn(folder / limitName);
    for (const std::string& name : split(below, '/')) {
        if (name.empty() || name == "." || name == "..")
            continue;
        folder /= name;
        if (const auto limit = limitIn(folder / limitName))
            smallest = std::min(smallest.value_or(ULLONG_MAX), *limit);
    }
    return smallest;
}

// The address space the process has taken already.
unsigned long long addressSpaceInUse(const fs::path& status)
{
    std::ifstream in(status);
    std::string key;
    while (in >> key) {
        if (key == "VmSize:") {
            unsigned long long kilobytes = 0;
            in >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

} // namespace

std::optional<unsigned long long> controlGroupMemoryLimit(const SystemFiles& files)
{
    const auto text = [](const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        return contents.str();
    };
    return controlGroupMemoryLimit(text(files.processFolder / "cgroup"), text(files.processFolder / "mountinfo"),
                                   files.root, text);
}

std::optional<unsigned long long> controlGroupMemoryLimit(const std::string& cgroup, const std::string& mountInfo,
                                                          const fs::path& root, const LimitFileReader& limitFile)
{
    const std::vector<Hierarchy> hierarchies = memoryHierarchies(mountInfo);
    std::optional<unsigned long long> smallest;
    // Lines "ID:CONTROLLERS:GROUP"; version 2 is "0::GROUP".
    std::istringstream membership(cgroup);
    std::string line;
    while (std::getline(membership, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::vector<std::string> controllers = split(line.substr(first + 1, second - first - 1), ',');
        const bool version2 = line.compare(0, first, "0") == 0 && controllers.empty();
        const bool memory = std::find(controllers.begin(), controllers.end(), "memory") != controllers.end();
        if (!version2 && !memory)
            continue;
        const std::string group = line.substr(second + 1);
        for (const Hierarchy& hierarchy : hierarchies) {
            if (hierarchy.version2 != version2)
                continue;
            if (const auto limit = limitOnPath(hierarchy, group, root, limitFile))
                smallest = std::min(smallest.value_or(ULLONG_MAX), *limit);
        }
    }
    return smallest;
}

unsigned long long availableMemoryBytes(const SystemFiles& files)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    unsigned long long memory = pages > 0 && pageSize > 0
                                    ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)
                                    : ~0ULL;
    if (const auto limit = controlGroupMemoryLimit(files))
        memory = std::min(memory, *limit);
    // Under an address-space limit (ulimit -v) what is mapped already,
    // the threads' stacks among it, counts too.
    if (const auto left = addressSpaceLeft(files))
        memory = std::min(memory, *left);
    return memory;
}

std::optional<unsigned long long> addressSpaceLeft(const SystemFiles& files)
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const unsigned long long taken = addressSpaceInUse(files.processFolder / "status");
    return space.rlim_cur > taken ? space.rlim_cur - taken : 0;
}

int threadsWithin(int threads, std::optional<unsigned long long> addressSpace)
{
    if (!addressSpace)
        return threads;
    // A thread's stack is mapped whole when it starts, with a guard page.
    std::size_t stack = 8ULL << 20;
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, &stack);
        pthread_attr_destroy(&defaults);
    }
    const unsigned long long perThread = stack + static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    // The stacks may take half of what is left; the work needs the rest.
    const unsigned long long fit = *addressSpace / 2 / perThread + 1;
    return static_cast<int>(std::min(static_cast<unsigned long long>(threads), std::max(fit, 1ULL)));
}

} // namespace tessaly
