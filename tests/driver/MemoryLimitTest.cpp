#include "tessaly/driver/MemoryLimit.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tessaly {
namespace {

using namespace test;

constexpr unsigned long long MiB = 1ULL << 20;
// What version 1 writes for a group without a limit.
const std::string UNLIMITED = "9223372036854771712";

const std::string V1_MEMORY = "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
const std::string V1_CPU = "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// A faked /proc/self and file system: the membership, the mounts, and
// limit files by path.
struct FakedSystem {
    std::string cgroup;
    std::string mountInfo;
    std::vector<std::pair<std::string, std::string>> limits;
};

void place(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    writeFile(path, text);
}

std::optional<unsigned long long> limitIn(const FakedSystem& system)
{
    TempFolder folder;
    place(folder / "proc/self/cgroup", system.cgroup);
    place(folder / "proc/self/mountinfo", system.mountInfo);
    for (const auto& [path, value] : system.limits)
        place(folder.path() / fs::path(path).relative_path(), value + "\n");
    return controlGroupMemoryLimit({folder / "proc/self", folder.path()});
}

TEST(MemoryLimit, IsTheSmallestOnThePathFromTheProcesssGroupsToTheirRoots)
{
    struct Case {
        const char* what;
        FakedSystem system;
        std::optional<unsigned long long> limit;
    };
    const Case cases[] = {
        {"version 1: the group named in /proc/self/cgroup, beside version 2 at unified/",
         {"9:name=systemd:/\n4:memory:/process_api/41c5\n1:cpu:/\n0::/\n",
          V1_CPU + V1_MEMORY + "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
          {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", UNLIMITED},
           {"/sys/fs/cgroup/memory/process_api/memory.limit_in_bytes", UNLIMITED},
           {"/sys/fs/cgroup/memory/process_api/41c5/memory.limit_in_bytes", std::to_string(64 * MiB)},
           {"/sys/fs/cgroup/cpu/process_api/41c5/memory.limit_in_bytes", std::to_string(MiB)}}},
         64 * MiB},
        {"version 1: a parent's limit below the group's own",
         {"4:memory:/batch/job7/step0\n", V1_MEMORY,
          {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", UNLIMITED},
           {"/sys/fs/cgroup/memory/batch/job7/memory.limit_in_bytes", std::to_string(300 * MiB)},
           {"/sys/fs/cgroup/memory/batch/job7/step0/memory.limit_in_bytes", std::to_string(500 * MiB)}}},
         300 * MiB},
        {"version 1 in a container: the mount point is the process's group",
         {"4:memory:/docker/abc\n",
          "40 36 0:36 /docker/abc /sys/fs/cgroup/memory ro,relatime - cgroup cgroup rw,memory\n",
          {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", std::to_string(128 * MiB)}}},
         128 * MiB},
        {"version 2: a batch system's limit on a parent group",
         {"0::/system.slice/slurmstepd.scope/job_12/step_0/user/task_0\n",
          "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n",
          {{"/sys/fs/cgroup/system.slice/slurmstepd.scope/job_12/memory.max", std::to_string(256 * MiB)},
           {"/sys/fs/cgroup/system.slice/slurmstepd.scope/job_12/step_0/memory.max", "max"},
           {"/sys/fs/cgroup/system.slice/slurmstepd.scope/job_12/step_0/user/task_0/memory.max", "max"}}},
         256 * MiB},
        {"version 2: the group's own limit below its parent's",
         {"0::/user.slice/session-3.scope\n", "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
          {{"/sys/fs/cgroup/user.slice/memory.max", std::to_string(2048 * MiB)},
           {"/sys/fs/cgroup/user.slice/session-3.scope/memory.max", std::to_string(100 * MiB)}}},
         100 * MiB},
        {"both versions: the smaller",
         {"4:memory:/a\n0::/b\n", V1_MEMORY + "46 36 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
          {{"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", std::to_string(900 * MiB)},
           {"/sys/fs/cgroup/unified/b/memory.max", std::to_string(700 * MiB)}}},
         700 * MiB},
        {"no limit anywhere",
         {"0::/user.slice\n", "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
          {{"/sys/fs/cgroup/user.slice/memory.max", "max"}}},
         std::nullopt},
        {"no control groups mounted", {"0::/\n", "", {}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limitIn(c.system), c.limit) << c.what;
}

TEST(MemoryLimit, BoundsTheMemoryAvailable)
{
    TempFolder folder;
    place(folder / "proc/self/cgroup", "0::/job\n");
    place(folder / "proc/self/mountinfo", "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    place(folder / "sys/fs/cgroup/job/memory.max", std::to_string(64 * MiB) + "\n");
    EXPECT_EQ(availableMemoryBytes({folder / "proc/self", folder.path()}), 64 * MiB);
}

TEST(MemoryLimit, LeavesHalfTheAddressSpaceLeftToTheWorkBesideTheThreadsStacks)
{
    // Without a limit every thread asked for is made; under one, only as
    // many as leave half of what is left (a thread's stack is 8 MiB unless
    // the stack limit says otherwise), and always the calling thread.
    EXPECT_EQ(threadsWithin(400, std::nullopt), 400);
    const int within = threadsWithin(400, 1024 * MiB);
    EXPECT_GE(within, 2);
    EXPECT_LT(within, 400);
    EXPECT_EQ(threadsWithin(3, 1024 * MiB), 3);
    EXPECT_EQ(threadsWithin(400, 0), 1);
}

} // namespace
} // namespace tessaly
