// What ends a run of the reference host early, with the exit status that
// tells a script which kind of problem it was: the same for every command
// (the help's "Exit status" lists them; the tool's main maps the file
// library's write errors to BadFile as well).
#pragma once

#include <stdexcept>
#include <string>

enum class ExitStatus : int {
    Success = 0,
    Failed = 1,   // the module answered a failing status, or it or the driver cannot be used
    Usage = 2,    // a bad command line
    BadFile = 3,  // bad input: a file that cannot be read or is not valid, or an output that cannot or may not be written
};

class HostError : public std::runtime_error {
public:
    HostError(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

inline HostError UsageError(const std::string& message) { return HostError(ExitStatus::Usage, message); }
// The one input error, of every command.
inline HostError FileError(const std::string& message) { return HostError(ExitStatus::BadFile, message); }
inline HostError FailureError(const std::string& message) { return HostError(ExitStatus::Failed, message); }
