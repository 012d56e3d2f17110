#include "common/CommandRunner.h"

#include "common/Interrupt.h"
#include "common/WorkingFiles.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// How long a program that was handed a signal may take to end.
constexpr std::chrono::seconds GRACE{2};

int clearScreen()
{
    if (isatty(STDOUT_FILENO)) {
        std::cout << "\033[2J\033[H" << std::flush;
    }
    return 0;
}

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

int waitFor(pid_t child)
{
    // After a signal the program's group gets GRACE to end; then it is
    // killed, and so is whatever it started and left behind.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    int status = 0;
    for (;;) {
        // Also before the first wait: the signal may have come while the
        // program was being started.
        const int signal = pendingSignal();
        if (signal != 0 && !deadline) {
            kill(-child, signal);
            deadline = std::chrono::steady_clock::now() + GRACE;
        }
        const pid_t ended = waitpid(child, &status, deadline ? WNOHANG : 0);
        if (ended == child)
            break;
        if (ended < 0 && errno != EINTR)
            return 1;
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        if (deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (deadline)
        kill(-child, SIGKILL);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

} // namespace

ProgramLine parseProgramLine(const std::string& line)
{
    ProgramLine parsed;
    std::string programPart = line;
    std::string::size_type redirect = line.rfind(" < ");
    if (redirect != std::string::npos) {
        programPart = line.substr(0, redirect);
        parsed.input = line.substr(redirect + 3);
    }
    bool lastWasBackslash = false;
    for (char c : programPart) {
        if (c == '"')
            continue;
        if (c == '\\') {
            if (!lastWasBackslash)
                parsed.program += '/';
            lastWasBackslash = true;
            continue;
        }
        lastWasBackslash = false;
        parsed.program += c;
    }
    return parsed;
}

std::string findProgram(const std::string& program)
{
    std::vector<std::string> candidates{program};
    const std::string exe = ".exe";
    std::string bare = program;
    if (bare.size() > exe.size() && bare.compare(bare.size() - exe.size(), exe.size(), exe) == 0) {
        bare.erase(bare.size() - exe.size());
        candidates.push_back(bare);
    }
    fs::path path(program);
    if (path.parent_path().filename() == "exe") {
        fs::path bin = path.parent_path().parent_path() / "bin";
        candidates.push_back((bin / path.filename()).string());
        candidates.push_back((bin / fs::path(bare).filename()).string());
    }
    for (const std::string& candidate : candidates) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return "";
}

std::string whyCannotStart(const std::string& line)
{
    const ProgramLine parsed = parseProgramLine(line);
    if (findProgram(parsed.program).empty())
        return "there is no program " + parsed.program;
    if (!parsed.input)
        return "";
    const std::string kind = irregularKind(*parsed.input);
    if (!kind.empty())
        return "its standard input " + *parsed.input + " is " + kind + ", not a regular file";
    if (access(parsed.input->c_str(), R_OK) != 0)
        return "its standard input " + *parsed.input + " cannot be read";
    return "";
}

int runCommand(const std::string& line, const std::string& screenLog, const std::string& folder)
{
    if (line == "cls")
        return clearScreen();

    ProgramLine parsed = parseProgramLine(line);
    std::string program = findProgram(parsed.program);
    if (program.empty())
        return 1;
    std::error_code error;
    if (!folder.empty())
        program = fs::absolute(program, error).string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int inputFd = -1;
    if (parsed.input) {
        // A pipe in the input's place would block the open.
        if (irregularKind(*parsed.input).empty())
            inputFd = open(parsed.input->c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0) {
            posix_spawn_file_actions_destroy(&actions);
            return 1;
        }
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    }
    // What the program shows on the screen, appended to the log instead.
    int logFd = -1;
    if (!screenLog.empty()) {
        logFd = open(screenLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (logFd < 0) {
            posix_spawn_file_actions_destroy(&actions);
            if (inputFd >= 0)
                close(inputFd);
            return 1;
        }
        posix_spawn_file_actions_adddup2(&actions, logFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
    }
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::cout.flush();
    std::fflush(stdout);
    std::vector<char> argument0(program.begin(), program.end());
    argument0.push_back('\0');
    char* argv[] = {argument0.data(), nullptr};
    // A group of its own, so that a signal reaches everything the program
    // starts (a wrapper script and its children) and all of it can be ended.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    int spawnError = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (inputFd >= 0)
        close(inputFd);
    if (logFd >= 0)
        close(logFd);
    if (spawnError != 0)
        return 1;
    return waitFor(child);
}

} // namespace tessaly
