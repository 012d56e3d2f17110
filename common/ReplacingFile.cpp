/*
 * Writes a new version of a file under a hidden name in the same folder and then moves it into
 * place. The constructor opens the hidden file, the caller writes through the stream, and commit
 * closes and renames it; without a successful commit the destructor deletes it. Write errors stay
 * in the buffer until checkWrites or commit turns them into an exception. A killed process leaves
 * its hidden file behind, and removeLeftOverReplacements finds it by the same prefix.
 */
#include "common/ReplacingFile.h"

#include "common/DescriptorBuffer.h"
#include "common/Errors.h"
#include "common/WorkingFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// The start of the hidden names beside `target` under which it is replaced:
// "." + its name + "."; a name too long to be hidden beside itself gives
// way to a short one. The process and the attempt follow, then ".new".
std::string hiddenPrefix(const fs::path& target)
{
    std::string hidden = target.filename().string();
    const long maxName = pathconf(target.parent_path().empty() ? "." : target.parent_path().c_str(), _PC_NAME_MAX);
    // The 32 bytes leave room for what is added: two dots, a process number of up to 10 digits,
    // '-', two digits for the attempt and ".new" make 19. pathconf gives -1 when there is no
    // limit, and the name then stays.
    if (maxName > 0 && hidden.size() + 32 > static_cast<std::size_t>(maxName))
        hidden = "replacing";
    return "." + hidden + ".";
}

} // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)), stream_(nullptr)
{
    const std::string kind = irregularKind(path_);
    if (!kind.empty())
        throw WorkingFolderError("cannot write " + path_ + ": it is " + kind + ", not a regular file");
    // A hidden name of this process beside the file: the rename stays within
    // one file system, and O_EXCL neither follows a link nor takes a file
    // that is already there.
    const fs::path target(path_);
    const std::string prefix = hiddenPrefix(target);
    for (int attempt = 0;; ++attempt) {
        const std::string name = prefix + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".new";
        newPath_ = (target.parent_path() / name).string();
        const int descriptor = ::open(newPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            buffer_ = std::make_unique<DescriptorBuffer>(descriptor);
            stream_.rdbuf(buffer_.get());
            return;
        }
        // Only a name already taken leads to another try; attempts 0 to 99 are made before giving
        // up.
        if (errno != EEXIST || attempt == 99) {
            newPath_.clear();
            fail(errno);
        }
    }
}

ReplacingFile::~ReplacingFile()
{
    if (committed_ || newPath_.empty())
        return;
    buffer_.reset();
    ::unlink(newPath_.c_str());
}

void ReplacingFile::checkWrites()
{
    if (buffer_->error() != 0)
        fail(buffer_->error());
}

void ReplacingFile::commit()
{
    // Closing writes out the rest and can still fail, so it comes before the rename: path_ is not
    // touched until the whole text has been written.
    if (!buffer_->close())
        fail(buffer_->error());
    if (std::rename(newPath_.c_str(), path_.c_str()) != 0)
        fail(errno);
    committed_ = true;
}

void ReplacingFile::fail(int error)
{
    throw WorkingFolderError("cannot write " + path_ + ": " + std::strerror(error));
}

void removeLeftOverReplacements(const std::string& path)
{
    const fs::path target(path);
    const std::string prefix = hiddenPrefix(target);
    const std::string suffix = ".new";
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    // A folder that cannot be opened gives an empty loop, and nothing is removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The length test keeps prefix and suffix from overlapping and leaves at least one
        // character for the tag.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string tag = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const std::size_t dash = tag.find('-');
        // Accepts digits, one dash, digits: ".tree.txt.4711-0.new" has the tag "4711-0". The
        // constructor makes no tags like "-0", "4711-" or "1-2-3", so those files stay.
        if (dash == 0 || dash == std::string::npos || dash + 1 == tag.size() ||
            tag.find_first_not_of("0123456789-") != std::string::npos || tag.find('-', dash + 1) != std::string::npos)
            continue;
        std::error_code removal;
        fs::remove(entry.path(), removal);
        if (removal)
            throw WorkingFolderError("cannot remove " + entry.path().string() +
                                     ", left by a run that was stopped while it wrote " + path + ": " +
                                     removal.message());
    }
}

} // namespace tessaly
