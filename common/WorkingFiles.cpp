/*
 * Reads, writes, copies and removes the files of the working folder. irregularKind looks at what
 * stands under a name before it is read or written to, so that a pipe or device is refused instead
 * of opened. readRegularFile and appendWhole check again on the open descriptor, since the name
 * may stand for something else by then. writeWholeFile and copyFile first remove a link at the
 * target, so that the file it points to is left alone.
 */
#include "common/WorkingFiles.h"

#include "common/CommandRunner.h"
#include "common/Errors.h"
#include "common/Interrupt.h"
#include "common/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// Far longer than any line set-up records, and small enough to read whole.
constexpr std::size_t MAX_COMMAND_FILE = 64 * 1024;

// Closes the descriptor on each way out of readRegularFile, also when stopIfInterrupted throws.
struct ClosedAtEnd {
    int fd;
    ~ClosedAtEnd() { close(fd); }
};

} // namespace

std::string readCommandLine(const std::string& fileName)
{
    requireRegularOrMissing(fileName);
    std::string line = readRegularFile(fileName, MAX_COMMAND_FILE).value_or("");
    // Only the first line counts, and the '\r' of a Windows line end goes too. Without a '\n',
    // find gives npos and the text is kept whole.
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        throw WorkingFolderError(fileName + " is missing or empty: run tessaly-setup in this folder first");
    return line;
}

void requireStartable(const std::string& commandLine, const std::string& program, const std::string& locationFile)
{
    const std::string problem = whyCannotStart(commandLine);
    if (!problem.empty())
        throw WorkingFolderError(program + " cannot be started from the line in " + locationFile + ": " + problem +
                                 "; run tessaly-setup in this folder again");
}

// stat follows links, so a link to a regular file passes. A name that cannot be looked up gives an
// empty string as well, so an empty result does not prove that the file exists.
std::string irregularKind(const std::string& name)
{
    struct stat info {};
    if (stat(name.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return "";
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISFIFO(info.st_mode))
        return "a pipe";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    return "a device";
}

void requireRegularOrMissing(const std::string& name)
{
    const std::string kind = irregularKind(name);
    if (!kind.empty())
        throw WorkingFolderError(name + " in the working folder is " + kind + ", not a regular file");
}

// lstat looks at the link itself, where stat would look at its target. Anything but a link is left
// as it is.
void removeLink(const std::string& name)
{
    struct stat info {};
    if (lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && unlink(name.c_str()) != 0)
        throw WorkingFolderError("cannot remove the link " + name + " from the working folder: " +
                                 std::strerror(errno));
}

std::optional<std::string> readRegularFile(const std::string& name, std::size_t limit)
{
    if (!irregularKind(name).empty())
        return std::nullopt;
    // Not blocking also when a pipe took the file's place since the check.
    const ClosedAtEnd file{open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // One byte more than needed: a file within the limit ends the loop with a read of 0, and a
    // longer one comes back as limit + 1 bytes, which tells the caller. With limit 10, a file of
    // 50 bytes gives 11.
    std::string text(std::min(static_cast<std::size_t>(info.st_size), limit) + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = read(file.fd, &text[filled], text.size() - filled);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno != EINTR)
                return std::nullopt;
            // Throws when a signal has asked the run to stop; otherwise the read is tried again.
            stopIfInterrupted(("while reading " + name).c_str());
            continue;
        }
        filled += static_cast<std::size_t>(got);
    }
    text.resize(filled);
    return text;
}

void copyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    removeLink(to);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error)
        throw WorkingFolderError("cannot copy " + from + " to " + to + " in the working folder: " + error.message());
}

void removeFile(const std::string& name)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link is found and removed itself. A
    // missing file or a folder is passed over silently.
    const fs::file_status status = fs::symlink_status(name, error);
    if (!fs::exists(status) || fs::is_directory(status))
        return;
    if (!fs::remove(name, error) && error)
        throw WorkingFolderError("cannot remove " + name + " in the working folder: " + error.message());
}

void writeWholeFile(const std::string& fileName, const std::string& text)
{
    removeLink(fileName);
    requireRegularOrMissing(fileName);
    // Beside it first: a full disk leaves the earlier file whole.
    ReplacingFile file(fileName);
    file.stream() << text;
    file.commit();
}

void appendWhole(const std::string& fileName, const std::string& text)
{
    requireRegularOrMissing(fileName);
    // Not blocking also when a pipe took the file's place since the check.
    int fd = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        stopIfInterrupted(("while opening " + fileName).c_str());
        throw WorkingFolderError("cannot open " + fileName + " to append to it: " + std::strerror(errno));
    }
    struct stat before {};
    fstat(fd, &before);
    if (!S_ISREG(before.st_mode)) {
        close(fd);
        throw WorkingFolderError("cannot append to " + fileName + ": it is no regular file");
    }
    // A last line without its line end (an edited file) gets one first, so
    // that the new text starts a line of its own.
    std::string whole = text;
    std::ifstream last(fileName, std::ios::binary);
    // Reads the last byte of a file that is not empty. The line end goes into the same string as
    // the text, so one write carries both and one truncation takes both back.
    if (before.st_size > 0 && last.seekg(-1, std::ios::end) && last.get() != '\n')
        whole.insert(0, "\n");
    const ssize_t written = write(fd, whole.data(), whole.size());
    std::string problem;
    if (written < 0) {
        problem = std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != whole.size()) {
        // A full disk can take part of the line: take it back out.
        problem = "the disk took only part of the line";
        // before.st_size is the length from before the write: 100 bytes that grew by 30 of a
        // 50-byte line go back to 100.
        if (ftruncate(fd, before.st_size) != 0)
            problem += ", and the part could not be removed";
    }
    // close can report a write error late, but an earlier problem is kept as the cause. The throw
    // waits until the descriptor is closed.
    if (close(fd) != 0 && problem.empty())
        problem = std::strerror(errno);
    if (!problem.empty())
        throw WorkingFolderError("cannot append to " + fileName + ": " + problem);
}

} // namespace tessaly
