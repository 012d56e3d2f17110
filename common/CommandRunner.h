#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace tessaly {

// A program line split into the program's path (quotes dropped, backslash
// runs turned into "/") and the file that becomes its standard input.
struct ProgramLine {
    std::string program;
    std::optional<std::string> input;
};

ProgramLine parseProgramLine(const std::string& line);

// Where the program of a program line is found: as written, without a final
// ".exe", and, for a folder named "exe", in its sibling "bin". Empty when
// none of these is an executable file.
std::string findProgram(const std::string& program);

// Why the program line cannot be run: its program is not found, or its
// standard input file cannot be read. Empty when it can be started.
std::string whyCannotStart(const std::string& line);

// The stand-in for the command interpreter that both programs use for the
// commands that come from outside the program: the program lines that
// set-up records, and "cls". No shell is involved anywhere:
//  - "cls" clears the screen when standard output is a terminal;
//  - any other line is a program line as set-up records it: split at its
//    last " < " into the program and the file that becomes standard input;
//    quotes are dropped and backslash runs become "/". The program is
//    started directly, in a process group of its own, and waited for; a
//    SIGINT or SIGTERM of the run is handed on to the group, and what of
//    the group is left 2 seconds later, or once the program has ended, is
//    killed.
// With a `screenLog`, what the program writes to standard output and
// standard error is appended to that file instead of shown. With a
// `folder`, the program runs there (its files are those of that folder);
// its path, its standard input and the log are taken from where the
// caller stands.
// Returns the command's status: 0 for "cls", the program's
// exit status (128 + signal when it was killed), and 1 when the program
// cannot be started or the input or log file cannot be opened.
int runCommand(const std::string& line, const std::string& screenLog = "", const std::string& folder = "");

// A command that runCommand would run, started at once and waited for
// later, so that several programs can run side by side. One that is not
// waited for is ended when it goes: its group is handed the run's signal,
// or SIGTERM, and what is left of it 2 seconds later is killed.
class StartedCommand {
public:
    StartedCommand(const std::string& line, const std::string& screenLog = "", const std::string& folder = "");
    StartedCommand(StartedCommand&& other) noexcept;
    StartedCommand& operator=(StartedCommand&&) = delete;
    ~StartedCommand();

    // Whether the program has ended, without waiting for it: wait() then
    // returns at once.
    bool hasEnded() const;

    // Waits for the program and returns runCommand's status.
    int wait();

    // Why the program could not be started (no process could be made, its
    // exec failed, ...); empty when it was.
    const std::string& startFailure() const { return startFailure_; }

private:
    pid_t child_ = 0;  // 0 once waited for, or when nothing was started
    int status_ = 1;
    std::string startFailure_;
};

} // namespace tessaly
