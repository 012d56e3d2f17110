#pragma once

#include <string>

namespace tessaly {

// The working folder held for one run: the files of a run have fixed names,
// so a second run in the same folder is refused (after a wait of two
// seconds, in which the programs of a run just killed end). The lock is on the
// folder itself and goes with the process and the programs it starts, so
// nothing is left behind. It is a flock(2), which NFS does not pass between
// hosts: two hosts must not run in one shared folder.
class FolderLock {
public:
    // Throws WorkingFolderError when another run holds the folder.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace tessaly
