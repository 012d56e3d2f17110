#include "tessaly/driver/FolderLock.h"

#include "common/Errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly {

FolderLock::FolderLock(const std::string& folder)
{
    // Not closed on exec: the programs the run starts, and what they start,
    // hold the folder too, so that what outlives a killed run keeps a next
    // run out until it ends.
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd_ < 0)
        throw WorkingFolderError("cannot open the working folder " + folder + ": " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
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
