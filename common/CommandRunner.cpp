#include "common/CommandRunner.h"

#include "common/Interrupt.h"
#include "common/WorkingFiles.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Waits for the program; `stopWith`, when not 0, is handed to it at once
// as the run's signal would be.
int waitFor(pid_t child, int stopWith = 0)
{
    // After a signal the program's group gets GRACE to end; then it is
    // killed, and so is whatever it started and left behind.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    int status = 0;
    for (;;) {
        // Also before the first wait: the signal may have come while the
        // program was being started.
        const int signal = pendingSignal() != 0 ? pendingSignal() : stopWith;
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

// Makes `fd` the program's descriptor `target`, kept open across exec.
bool becomes(int fd, int target)
{
    if (fd == target)
        return fcntl(fd, F_SETFD, 0) == 0;
    return dup2(fd, target) == target;
}

// What the started program's process does before it becomes the program.
struct ChildSetup {
    char** argv;
    int inputFd;         // becomes standard input, when not -1
    int logFd;           // becomes standard output and error, when not -1
    const char* folder;  // the program's current folder, when not null
    pid_t parent;
    int* failure;        // where the process leaves the errno of a step that failed
};

[[noreturn]] void becomeProgram(const ChildSetup& setup, const sigset_t& runMask)
{
    // Only system calls from here to the program: the process shares the
    // run's memory until the exec. The run's own handlers must not run here,
    // where they would set the run's flags, so a signal caught before the
    // exec does what it would do to the program.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN)
            sigaction(signal, &byDefault, nullptr);
    }
    // A group of its own, so that a signal reaches everything the program
    // starts (a wrapper script and its children) and all of it can be ended.
    setpgid(0, 0);
    // Ended with the run, also when the run is killed and cannot hand a
    // signal on: it must not go on writing the folder's fixed files beside a
    // next run. The signal comes when the thread that started it ends, which
    // is the run's main thread. A run already gone by now sent none.
    // The process shares the run's memory until the exec, so the errno of a
    // step that fails reaches the run, which then knows the program never ran.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != setup.parent) {
        *setup.failure = errno != 0 ? errno : ESRCH;
        _exit(1);
    }
    if ((setup.inputFd >= 0 && !becomes(setup.inputFd, STDIN_FILENO)) ||
        (setup.logFd >= 0 && !(becomes(setup.logFd, STDOUT_FILENO) && becomes(setup.logFd, STDERR_FILENO))) ||
        (setup.folder != nullptr && chdir(setup.folder) != 0)) {
        *setup.failure = errno;
        _exit(1);
    }
    sigprocmask(SIG_SETMASK, &runMask, nullptr);
    execv(setup.argv[0], setup.argv);
    *setup.failure = errno;
    _exit(1);
}

// Starts the child that becomes the program; -1 when none could be made.
// vfork rather than fork: a fork copies the page tables of the whole run,
// with its tables and its threads' stacks, for every consense, which made
// starting consense the main thread's largest cost when data sets run side
// by side. The run's thread waits until the child has become the program.
pid_t startChild(const ChildSetup& setup)
{
    sigset_t everything;
    sigset_t runMask;
    sigfillset(&everything);
    pthread_sigmask(SIG_SETMASK, &everything, &runMask);
    const pid_t child = vfork();
    if (child == 0)
        becomeProgram(setup, runMask);
    pthread_sigmask(SIG_SETMASK, &runMask, nullptr);
    return child;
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

namespace {

// Starts the program of a program line; 0 when it cannot be started, with
// why in `failure`.
pid_t startProgram(const std::string& line, const std::string& screenLog, const std::string& folder,
                   std::string& failure)
{
    ProgramLine parsed = parseProgramLine(line);
    std::string program = findProgram(parsed.program);
    if (program.empty()) {
        failure = "there is no program " + parsed.program;
        return 0;
    }
    std::error_code error;
    if (!folder.empty())
        program = fs::absolute(program, error).string();

    int inputFd = -1;
    if (parsed.input) {
        // A pipe in the input's place would block the open.
        if (irregularKind(*parsed.input).empty())
            inputFd = open(parsed.input->c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0) {
            failure = "its standard input " + *parsed.input + " cannot be opened";
            return 0;
        }
    }
    // What the program shows on the screen, appended to the log instead.
    int logFd = -1;
    if (!screenLog.empty()) {
        logFd = open(screenLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (logFd < 0) {
            failure = "the screen log " + screenLog + " cannot be opened: " + std::strerror(errno);
            if (inputFd >= 0)
                close(inputFd);
            return 0;
        }
    }

    std::cout.flush();
    std::fflush(stdout);
    std::vector<char> argument0(program.begin(), program.end());
    argument0.push_back('\0');
    char* argv[] = {argument0.data(), nullptr};
    int childFailure = 0;
    const ChildSetup setup{argv, inputFd, logFd, folder.empty() ? nullptr : folder.c_str(), getpid(), &childFailure};
    // The child has made its group by the time it returns, so a signal
    // handed on at once finds the group.
    const pid_t child = startChild(setup);
    const int startError = errno;
    if (inputFd >= 0)
        close(inputFd);
    if (logFd >= 0)
        close(logFd);
    if (child < 0) {
        failure = std::string("no process can be made for it: ") + std::strerror(startError);
        return 0;
    }
    if (childFailure != 0) {
        waitFor(child);
        failure = std::string("it cannot be run: ") + std::strerror(childFailure);
        return 0;
    }
    return child;
}

} // namespace

StartedCommand::StartedCommand(const std::string& line, const std::string& screenLog, const std::string& folder)
{
    if (line == "cls")
        status_ = clearScreen();
    else
        child_ = startProgram(line, screenLog, folder, startFailure_);
}

StartedCommand::StartedCommand(StartedCommand&& other) noexcept
    : child_(other.child_), status_(other.status_), startFailure_(std::move(other.startFailure_))
{
    other.child_ = 0;
}

StartedCommand::~StartedCommand()
{
    if (child_ > 0)
        waitFor(child_, SIGTERM);
}

bool StartedCommand::hasEnded() const
{
    if (child_ <= 0)
        return true;
    // Looked at without reaping it, so that wait() finds it as it is.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child_;
}

int StartedCommand::wait()
{
    if (child_ > 0) {
        status_ = waitFor(child_);
        child_ = 0;
    }
    return status_;
}

int runCommand(const std::string& line, const std::string& screenLog, const std::string& folder)
{
    return StartedCommand(line, screenLog, folder).wait();
}

} // namespace tessaly
