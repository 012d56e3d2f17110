#pragma once

#include <stdexcept>
#include <string>

namespace tessaly {

// A failure the user can act on. The program's main prints what() as one
// line on standard error, prefixed by the program name, and exits with
// exitStatus().
class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& message, int exitStatus = 1)
        : std::runtime_error(message), status_(exitStatus) {}
    int exitStatus() const { return status_; }

private:
    int status_;
};

// Standard input ended while a prompt was waiting for an answer.
class InputEnded : public UserError {
public:
    explicit InputEnded(const std::string& prompt)
        : UserError("standard input ended while waiting for " + prompt) {}
};

// The data file breaks its format; the message names file, data set and line.
class DataFileError : public UserError {
    using UserError::UserError;
};

// The working folder lacks what set-up writes, or a file cannot be written.
class WorkingFolderError : public UserError {
    using UserError::UserError;
};

// An outside program (consense, treedist) did not deliver its result.
class OutsideProgramError : public UserError {
    using UserError::UserError;
};

// The command line is wrong: an unknown option, a missing or bad value.
// The status is 2, as usual for usage errors.
class UsageError : public UserError {
public:
    explicit UsageError(const std::string& message) : UserError(message, 2) {}
};

// A model tree file breaks Newick or holds what a data file cannot carry;
// the message names the file and, where possible, the line and column.
class ModelTreeError : public UserError {
    using UserError::UserError;
};

// The run was stopped by SIGINT or SIGTERM; the status is 128 + signal.
class Interrupted : public UserError {
    using UserError::UserError;
};

} // namespace tessaly
