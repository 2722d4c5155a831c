// What ends a run of the reference host early, with the exit status that
// tells a script which kind of problem it was.
#pragma once

#include <stdexcept>
#include <string>

enum class ExitStatus : int {
    Success = 0,
    Failed = 1,   // the module answered a failing status, or it or the driver cannot be used
    Usage = 2,    // a bad command line; for diff, as diff(1) has it, also a file it cannot compare
    BadFile = 3,  // a rack or store file that cannot be read, is not valid, or cannot be saved
};

class HostError : public std::runtime_error {
public:
    HostError(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

inline HostError UsageError(const std::string& message) { return HostError(ExitStatus::Usage, message); }
inline HostError FileError(const std::string& message) { return HostError(ExitStatus::BadFile, message); }
inline HostError FailureError(const std::string& message) { return HostError(ExitStatus::Failed, message); }
