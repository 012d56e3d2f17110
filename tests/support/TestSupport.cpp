#include "tests/support/TestSupport.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly::test {

TempFolder::TempFolder()
{
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which afterwards holds the
    // real name.
    std::string pattern = (fs::temp_directory_path() / "tessaly-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overloads keep the destructor from throwing. Owner rights come back first,
    // because a test may have taken them from the folder and its entries could then not be
    // removed.
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

SmallDisk::SmallDisk(std::uintmax_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // If this throws, `folder_` is already built and removes itself, while ~SmallDisk does not run
    // and so unmounts nothing.
    if (mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        throw std::runtime_error("cannot mount a tmpfs of " + std::to_string(bytes) + " bytes on " +
                                 folder_.path().string() + " (this test needs root): " + std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    // Detaching works even while files on the disk are open. It happens before `folder_` is
    // destroyed, which then removes the bare mount point.
    umount2(folder_.path().c_str(), MNT_DETACH);
}

void SmallDisk::fill(const std::string& name) const
{
    const int fd = open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + name + " on the small disk");
    // Smaller and smaller writes, down to single bytes.
    const std::string block(1 << 16, 'x');
    // Sizes go 65536, 32768, ... 1. A short or failed write moves on to the next half, so the last
    // gaps are filled byte by byte.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    close(fd);
}

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& input, const fs::path& workDir,
                               const Environment& environment, bool keepInputOpen,
                               std::optional<std::uintmax_t> fileSizeLimit)
{
    int pipeEnds[2] = {-1, -1};
    // Nobody reads the pipe before the fork, so `input` must fit in its buffer or the write
    // blocks. Close-on-exec keeps the program from inheriting the write end, which would hide the
    // end of input from it.
    if (keepInputOpen) {
        // Filled before the program starts, so that a program that ends at
        // once cannot make the write fail.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0 ||
            write(pipeEnds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            throw std::runtime_error("cannot hand the input to the program through a pipe");
    } else {
        writeFile(io_ / "stdin", input);
    }
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // From here to execv the code runs in the child; a failed step exits with 127, which the
        // parent sees as an ordinary exit status.
        int in = keepInputOpen ? pipeEnds[0] : open((io_ / "stdin").c_str(), O_RDONLY);
        int out = open((io_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((io_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0)
            _exit(127);
        // The copies made by dup2 lack the close-on-exec flag, so they survive execv.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (fileSizeLimit) {
            // An ignored signal stays ignored across execv, unlike one with a handler.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(127);
        }
        // execv does not search PATH, and a relative `program` is resolved from `workDir`, since
        // chdir came first.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    if (keepInputOpen) {
        close(pipeEnds[0]);
        inputEnd_ = pipeEnds[1];
    }
}

StartedProgram::~StartedProgram()
{
    // Once reaped, the pid may belong to another process, so it must not be signalled again.
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (inputEnd_ >= 0)
        close(inputEnd_);
}

std::string StartedProgram::outSoFar() const { return readFile(io_ / "stdout"); }

bool StartedProgram::endsWithin(std::chrono::milliseconds limit, int& status)
{
    // WNOHANG makes waitpid return 0 while the program runs. A match also reaps it, so no later
    // call can succeed.
    return waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
}

ProgramResult StartedProgram::wait(std::chrono::milliseconds limit)
{
    int status = 0;
    const bool ended = endsWithin(limit, status);
    return finish(ended, status);
}

ProgramResult StartedProgram::finish(bool ended, int status)
{
    ProgramResult result;
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        result.timedOut = true;
    }
    ended_ = true;
    // Closed only after the program is gone, so it never meets an end of input while running.
    if (inputEnd_ >= 0) {
        close(inputEnd_);
        inputEnd_ = -1;
    }
    // Exit code 3 gives 3; death by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(io_ / "stdout");
    result.err = readFile(io_ / "stderr");
    return result;
}

ProgramResult StartedProgram::stop(int signal, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool ended = false;
    // Until it is reaped the child keeps its pid, so repeating the signal cannot hit a stranger.
    // With a zero limit no `signal` is sent and finish() kills at once.
    while (!ended && std::chrono::steady_clock::now() < end) {
        kill(pid_, signal);
        ended = endsWithin(std::chrono::milliseconds(100), status);
    }
    return finish(ended, status);
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const fs::path& workDir,
                         const Environment& environment)
{
    return StartedProgram(program, arguments, input, workDir, environment).wait();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tested before the clock, so even a zero limit checks once.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened yields an empty string, not an exception.
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void writeScript(const fs::path& path, const std::string& body)
{
    fs::create_directories(path.parent_path());
    writeFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

int countOf(const std::string& text, const std::string& needle)
{
    int count = 0;
    // Matches do not overlap: "aa" occurs twice in "aaaa". `needle` must not be empty, or the
    // search would not advance.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> messageLines(const std::string& err)
{
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(err)) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    // Sorted by name, so two listings compare equal whatever order the iterator visits entries in.
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Lexically: a link must not be resolved to where it leads.
        const std::string name = entry.path().lexically_relative(folder).string();
        // Reading a link to a device or a pipe would not end.
        if (entry.is_symlink())
            contents[name] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
        else if (entry.is_directory())
            contents[name] = "(folder)";
        else if (entry.is_regular_file())
            contents[name] = readFile(entry.path());
        else
            contents[name] = "(special file)";
    }
    return contents;
}

std::string gzipped(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

} // namespace tessaly::test
