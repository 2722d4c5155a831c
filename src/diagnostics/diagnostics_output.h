// Where the lines of one export call go, as the process's environment
// variable SERIALKIV_DIAGNOSTICS says. Blanks around the value do not
// count, nor does the case of its words. The word "debugger" sends each
// line to OutputDebugStringA; an absolute path names a file that the lines
// are appended to, opened at the call's first line (a call that writes none,
// as most board comparisons, neither opens nor makes it) until the call
// ends, and shared with readers and other writers. Before either, "verbose:" asks for a line for
// every attribute left at its default, too. Unset or empty: nowhere, in
// silence. Too long, a relative path (it would land in whatever folder the
// host works in) or a file that cannot be opened: nowhere, and the reason
// goes to the debugger once for each such value in the process (for a file,
// when the first line is to be written).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "serialkiv/serialkiv.h"
#include "win32.h"

inline constexpr char kDiagnosticsSetting[] = SERIALKIV_DIAGNOSTICS_SETTING;
// Longer values are not used: a path the ANSI file functions could not open.
inline constexpr DWORD kDiagnosticsSettingSize = 512;

// When the setting is read.
enum class SettingReading {
    // At every call: for the exports that make thousands of driver
    // requests and store calls (detection, apply), next to which reading
    // it costs nothing worth counting.
    EveryCall,
    // Only while the last reading (by any export) found it set: for the
    // exports of a few outside calls (the import, the board comparison),
    // whose calls with the setting unset then cost no more than the test
    // of a flag. The first call in a process always reads it.
    WhileLastSeenSet,
};

namespace diagnostics_output_detail {
// Written by every reading, on any thread; a stale value only delays the
// next reading of the exports that read it only while it was last seen set.
extern std::atomic<bool> lastSeenSet;
}  // namespace diagnostics_output_detail

// Whether a call that reads the setting as `reading` says should read it
// now. At every call that is a question for the setting's size alone, which
// with the setting unset is the whole of the reading.
inline bool SettingToBeRead(SettingReading reading) noexcept {
    if (reading == SettingReading::WhileLastSeenSet)
        return diagnostics_output_detail::lastSeenSet.load(std::memory_order_relaxed);
    if (GetEnvironmentVariableA(kDiagnosticsSetting, nullptr, 0) != 0) return true;
    diagnostics_output_detail::lastSeenSet.store(false, std::memory_order_relaxed);
    return false;
}

class DiagnosticsOutput {
public:
    // The path's buffer is filled only when the setting names a file.
    DiagnosticsOutput() noexcept { path_[0] = '\0'; }
    DiagnosticsOutput(const DiagnosticsOutput&) = delete;
    DiagnosticsOutput& operator=(const DiagnosticsOutput&) = delete;
    ~DiagnosticsOutput() { Close(); }

    // Reads the setting; whether lines now go somewhere. The caller has
    // asked SettingToBeRead first; a setting of no use is told under the
    // name of `exportName`, which is kept for a file that fails to open.
    bool Open(const char* exportName) noexcept;
    // What ends each line: CR LF in a file on Windows, LF otherwise.
    const char* LineEnd() const noexcept;
    // Whether the setting asked for every line.
    bool Verbose() const noexcept { return verbose_; }
    // One line, with its line end, in one piece, the file opened for the
    // first; a failed write is ignored.
    void Write(const char* line, std::size_t length) noexcept;
    void Close() noexcept;

private:
    // Opens the named file; false, told, when it cannot be opened.
    bool OpenFile() noexcept;

    const char* exportName_ = "";
    char path_[kDiagnosticsSettingSize];  // the file's path until it is opened; empty when none
    std::uint32_t settingHash_ = 0;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool debugger_ = false;
    bool verbose_ = false;
};
