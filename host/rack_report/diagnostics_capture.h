// The module's diagnostics lines of one call, caught in a file of the
// report's own: while a capture lives, SERIALKIV_DIAGNOSTICS names a file
// in a fresh temporary folder; afterwards the setting is gone again and
// the folder removed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class DiagnosticsCapture {
public:
    DiagnosticsCapture();
    ~DiagnosticsCapture();
    DiagnosticsCapture(const DiagnosticsCapture&) = delete;
    DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;

    // The lines written so far, without their line ends.
    std::vector<std::string> Lines() const;

private:
    std::filesystem::path folder_;
};
