#include "tessaly/driver/FolderLock.h"

#include "common/Errors.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly {

namespace {

// The programs of a run killed a moment ago are ended by the kernel just
// after it, so a run started at once would find them holding the folder:
// a held lock is tried again for a short while before the run is refused.
constexpr auto HOLDER_GRACE = std::chrono::seconds(2);
constexpr auto RETRY_EVERY = std::chrono::milliseconds(20);

// Leaves errno as flock(2) set it when the folder stays held.
bool lockSoon(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + HOLDER_GRACE;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(RETRY_EVERY);
    }
    return true;
}

} // namespace

FolderLock::FolderLock(const std::string& folder)
{
    // Not closed on exec: the programs the run starts, and what they start,
    // hold the folder too, so that what outlives a killed run keeps a next
    // run out until it ends.
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd_ < 0)
        throw WorkingFolderError("cannot open the working folder " + folder + ": " + std::strerror(errno));
    if (!lockSoon(fd_)) {
        const int error = errno;
        close(fd_);
        std::error_code ignored;
        const std::string where = std::filesystem::canonical(folder, ignored).string();
        if (error == EWOULDBLOCK)
            throw WorkingFolderError("another tessaly run, or a program started by one, is working in " + where +
                                     "; its files have fixed names, so wait for it or run in another folder");
        throw WorkingFolderError("cannot lock the working folder " + where + ": " + std::strerror(error));
    }
}

FolderLock::~FolderLock()
{
    close(fd_);
}

} // namespace tessaly
