#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tessaly {

// Where the kernel's accounts of the process are read: its own folder of
// /proc (cgroup, mountinfo, status), and the root under which the mount
// points that mountinfo names are found. Tests give a tree of their own.
struct SystemFiles {
    std::filesystem::path processFolder = "/proc/self";
    std::filesystem::path root = "/";
};

// The smallest memory limit on the path from the process's control groups
// to the roots of their hierarchies, version 1 (memory.limit_in_bytes of
// the memory controller's group) and version 2 (memory.max), a limit on a
// parent group (a batch system's job) included; nothing when none is set.
std::optional<unsigned long long> controlGroupMemoryLimit(const SystemFiles& files);

// What a limit file holds (empty when it cannot be read), by its path.
using LimitFileReader = std::function<std::string(const std::filesystem::path&)>;

// The same from the texts of the process's cgroup and mountinfo files;
// the limit files, under `root`, are read through `limitFile`.
std::optional<unsigned long long> controlGroupMemoryLimit(const std::string& cgroup, const std::string& mountInfo,
                                                          const std::filesystem::path& root,
                                                          const LimitFileReader& limitFile);

// The memory the run may take: the machine's, or less under a control
// group's memory limit or an address-space limit.
unsigned long long availableMemoryBytes(const SystemFiles& files = {});

// What an address-space limit (ulimit -v) leaves unmapped; nothing when
// none is set.
std::optional<unsigned long long> addressSpaceLeft(const SystemFiles& files = {});

// How many of `threads` (the calling one among them) a run makes within
// `addressSpace` left: as many as leave half of it to the work, since each
// thread's stack is mapped whole; all of them without a limit. Threads not
// made leave their work to those that are.
int threadsWithin(int threads, std::optional<unsigned long long> addressSpace);

} // namespace tessaly
