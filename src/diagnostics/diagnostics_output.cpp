#include "diagnostics/diagnostics_output.h"

#include <atomic>
#include <cstring>

namespace {

// Longer values are ignored: a path the ANSI file functions could not open.
constexpr DWORD kSettingSize = 512;
constexpr char kDebuggerWord[] = "debugger";

// Written by every reading, on any thread; a stale value only delays the
// next reading of the store-only export.
std::atomic<bool> lastSeenSet{true};

}  // namespace

bool DiagnosticsOutput::Open(SettingReading reading) noexcept {
    Close();
    if (reading == SettingReading::WhileLastSeenSet && !lastSeenSet.load(std::memory_order_relaxed)) return false;
    char setting[kSettingSize];
    const DWORD length = GetEnvironmentVariableA(kDiagnosticsSetting, setting, kSettingSize);
    lastSeenSet.store(length != 0, std::memory_order_relaxed);
    if (length == 0 || length >= kSettingSize) return false;
    if (std::strcmp(setting, kDebuggerWord) == 0) {
        debugger_ = true;
        return true;
    }
    file_ = CreateFileA(setting, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    return file_ != INVALID_HANDLE_VALUE;
}

void DiagnosticsOutput::Write(const char* line, std::size_t length) noexcept {
    if (debugger_) {
        OutputDebugStringA(line);
    } else if (file_ != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file_, line, static_cast<DWORD>(length), &written, nullptr);
    }
}

void DiagnosticsOutput::Close() noexcept {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    debugger_ = false;
}
