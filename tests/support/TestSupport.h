#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace tessaly::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A file system of its own, a tmpfs of `bytes` (whole pages) mounted on a
// fresh folder and unmounted when the object goes: a disk that fills. It
// needs root; without, the constructor throws and says so.
class SmallDisk {
public:
    explicit SmallDisk(std::uintmax_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const fs::path& path() const { return folder_.path(); }
    fs::path operator/(const std::string& name) const { return folder_ / name; }

    // Fills the disk with the file `name` until not one byte more fits.
    void fill(const std::string& name = "filler") const;

private:
    TempFolder folder_;
};

struct ProgramResult {
    int status = -1;       // exit status, or 128 + signal
    std::string out;       // standard output
    std::string err;       // standard error
    bool timedOut = false; // it did not end in time and was killed
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// How long a test waits for a program before it kills it: no test hangs.
constexpr std::chrono::seconds PROGRAM_TIME_LIMIT{300};

// A program started in the background in `workDir`, with extra environment
// variables set. Its standard input is `input`; with keepInputOpen the input
// is a pipe that stays open after `input` until the program has ended (a
// user who does not answer). Its standard output and error go to files.
// With a file size limit, no file it writes can grow beyond that many bytes
// (SIGXFSZ ignored): a write that passes it fails as on a full disk.
// A program still running when the object goes is killed.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input, const fs::path& workDir, const Environment& environment = {},
                   bool keepInputOpen = false, std::optional<std::uintmax_t> fileSizeLimit = std::nullopt);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return pid_; }
    std::string outSoFar() const;

    // Waits for the end, at most `limit`; a program still running then is
    // killed and the result says timedOut.
    ProgramResult wait(std::chrono::milliseconds limit = PROGRAM_TIME_LIMIT);

    // Sends `signal`, again every 100 ms until the program ends (one that
    // comes just before a program blocks in a read is noticed only at the
    // next), and waits as wait() does.
    ProgramResult stop(int signal, std::chrono::milliseconds limit = PROGRAM_TIME_LIMIT);

private:
    // Whether the program ends within `limit`; then `status` is its status.
    bool endsWithin(std::chrono::milliseconds limit, int& status);
    // The result of a program that has ended with `status`, or is killed now.
    ProgramResult finish(bool ended, int status);

    TempFolder io_;
    pid_t pid_ = -1;
    int inputEnd_ = -1;
    bool ended_ = false;
};

// Runs a program as StartedProgram does and waits for it (at most
// PROGRAM_TIME_LIMIT).
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const fs::path& workDir,
                         const Environment& environment = {});

// Checks `condition` every few milliseconds until it holds or `limit` has
// passed; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& text);

// Writes a /bin/sh script with `body` (creating its folders) and makes it
// executable: a stand-in for an outside program.
void writeScript(const fs::path& path, const std::string& body);

// `text` compressed as gzip -6 does it.
std::string gzipped(const std::string& text);

// Number of times `needle` occurs in `text`.
int countOf(const std::string& text, const std::string& needle);

// Lines of a text, without their line ends; a final line end ends the last line.
std::vector<std::string> linesOf(const std::string& text);

// The lines of standard error that are not empty.
std::vector<std::string> messageLines(const std::string& err);

// Every entry under `folder`, by path relative to it: a file with its
// contents, a folder as "(folder)", a link (not followed) as
// "(link to TARGET)", anything else, such as a pipe, as "(special file)".
std::map<std::string, std::string> folderContents(const fs::path& folder);

} // namespace tessaly::test
