#include "diagnostics/diagnostics_output.h"

#include <cstring>

std::atomic<bool> diagnostics_output_detail::lastSeenSet{true};

namespace {

// Longer values are ignored: a path the ANSI file functions could not open.
constexpr DWORD kSettingSize = 512;
constexpr char kDebuggerWord[] = "debugger";
constexpr char kVerbosePrefix[] = "verbose:";

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` begins with `word` (lower case), whatever the case of its letters.
bool BeginsWithWord(const char* text, const char* word) noexcept {
    for (; *word != '\0'; ++text, ++word) {
        if (Lower(*text) != *word) return false;
    }
    return true;
}

// `text` without the blanks around it, in place.
char* Trimmed(char* text) noexcept {
    while (IsBlank(*text)) ++text;
    std::size_t length = std::strlen(text);
    while (length != 0 && IsBlank(text[length - 1])) --length;
    text[length] = '\0';
    return text;
}

bool IsSlash(char c) noexcept { return c == '\\' || c == '/'; }

// A path that names the same file whatever folder the host works in: a
// drive and its root ("C:\logs\sk.log"), on Windows also a share
// ("\\server\logs\sk.log"), natively a path from the root ("/var/log/sk.log").
bool IsAbsolutePath(const char* path) noexcept {
    const bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    if (driveLetter && path[1] == ':' && IsSlash(path[2])) return true;
#if defined(_WIN32)
    return path[0] == '\\' && path[1] == '\\' && path[2] != '\0';
#else
    return path[0] == '/';
#endif
}

}  // namespace

bool DiagnosticsOutput::Open() noexcept {
    Close();
    char setting[kSettingSize];
    const DWORD length = GetEnvironmentVariableA(kDiagnosticsSetting, setting, kSettingSize);
    diagnostics_output_detail::lastSeenSet.store(length != 0, std::memory_order_relaxed);
    if (length == 0 || length >= kSettingSize) return false;
    char* value = Trimmed(setting);
    const bool verbose = BeginsWithWord(value, kVerbosePrefix);
    if (verbose) value = Trimmed(value + std::strlen(kVerbosePrefix));
    if (BeginsWithWord(value, kDebuggerWord) && value[std::strlen(kDebuggerWord)] == '\0') {
        debugger_ = true;
    } else if (IsAbsolutePath(value)) {
        file_ = CreateFileA(value, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) return false;
    } else {
        return false;
    }
    verbose_ = verbose;
    return true;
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
    verbose_ = false;
}
