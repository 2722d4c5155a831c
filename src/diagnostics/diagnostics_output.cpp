#include "diagnostics/diagnostics_output.h"

#include <cstdint>
#include <cstring>

#include "diagnostics/plain_text.h"
#include "serialkiv/status_names.h"

std::atomic<bool> diagnostics_output_detail::lastSeenSet{true};

namespace {

constexpr DWORD kSettingSize = kDiagnosticsSettingSize;
// The debugger takes lines as OutputDebugStringA callers write them; a
// file on Windows has the system's own line end.
constexpr char kDebuggerLineEnd[] = "\n";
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

// A setting that names nowhere usable is told once to the debugger, with
// the reason; the same value read again at later calls is not told again.
// Kept as a hash of the value: one word that any thread may swap.
std::atomic<std::uint32_t> lastUnusableSetting{0};

std::uint32_t HashOf(const char* bytes, std::size_t length) noexcept {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    return hash | 1;  // never 0, which stands for nothing told yet
}

// Whether the setting `hash` stands for is to be told now.
bool NotToldYet(std::uint32_t hash) noexcept {
    return lastUnusableSetting.exchange(hash, std::memory_order_relaxed) != hash;
}

// The reason comes before the value, which alone may be cut at the line's end.
DiagnosticsLine UnusableSettingLine(const char* exportName) noexcept {
    DiagnosticsLine line;
    line.Text("serialkiv ").Decimal(GetCurrentThreadId()).Text(": ").Text(exportName);
    line.Text(": setting ").Text(kDiagnosticsSetting).Text(" not used, ");
    return line;
}

void Tell(DiagnosticsLine& line) noexcept { OutputDebugStringA(line.WithLineEnd(kDebuggerLineEnd)); }

void TellTooLong(const char* exportName, DWORD size) noexcept {
    const DWORD characters = size - 1;  // the size asked for counts the terminator
    if (!NotToldYet(HashOf(reinterpret_cast<const char*>(&characters), sizeof characters))) return;
    DiagnosticsLine line = UnusableSettingLine(exportName);
    line.Text("longer than ").Decimal(kSettingSize - 1).Text(" characters: ").Decimal(characters);
    Tell(line);
}

void TellUnusable(const char* exportName, const char* value, const char* reason, const DWORD* error) noexcept {
    DiagnosticsLine line = UnusableSettingLine(exportName);
    line.Text(reason);
    if (error != nullptr) line.Text(", system error ").Decimal(*error).Text(" ").Text(SerialKivSystemErrorName(*error));
    line.Text(": ").Quoted(value);
    Tell(line);
}

}  // namespace

bool DiagnosticsOutput::Open(const char* exportName) noexcept {
    Close();
    char setting[kSettingSize];
    const DWORD length = GetEnvironmentVariableA(kDiagnosticsSetting, setting, kSettingSize);
    diagnostics_output_detail::lastSeenSet.store(length != 0, std::memory_order_relaxed);
    if (length == 0) return false;
    if (length >= kSettingSize) {
        TellTooLong(exportName, length);
        return false;
    }
    const std::uint32_t hash = HashOf(setting, length);
    char* value = Trimmed(setting);
    const bool verbose = BeginsWithWord(value, kVerbosePrefix);
    if (verbose) value = Trimmed(value + std::strlen(kVerbosePrefix));
    if (BeginsWithWord(value, kDebuggerWord) && value[std::strlen(kDebuggerWord)] == '\0') {
        debugger_ = true;
    } else if (IsAbsolutePath(value)) {
        // The value fits: it is no longer than the setting it came from.
        std::memcpy(path_, value, std::strlen(value) + 1);
        exportName_ = exportName;
        settingHash_ = hash;
    } else {
        if (NotToldYet(hash)) TellUnusable(exportName, value, "neither \"debugger\" nor an absolute path", nullptr);
        return false;
    }
    verbose_ = verbose;
    return true;
}

const char* DiagnosticsOutput::LineEnd() const noexcept {
#if defined(_WIN32)
    if (file_ != INVALID_HANDLE_VALUE || path_[0] != '\0') return "\r\n";
#endif
    return kDebuggerLineEnd;
}

bool DiagnosticsOutput::OpenFile() noexcept {
    file_ = CreateFileA(path_, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ != INVALID_HANDLE_VALUE) return true;
    const DWORD error = GetLastError();
    if (NotToldYet(settingHash_)) TellUnusable(exportName_, path_, "the file cannot be opened", &error);
    path_[0] = '\0';  // not tried again in this call
    return false;
}

void DiagnosticsOutput::Write(const char* line, std::size_t length) noexcept {
    if (debugger_) {
        OutputDebugStringA(line);
    } else if (file_ != INVALID_HANDLE_VALUE || (path_[0] != '\0' && OpenFile())) {
        DWORD written = 0;
        WriteFile(file_, line, static_cast<DWORD>(length), &written, nullptr);
    }
}

void DiagnosticsOutput::Close() noexcept {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    path_[0] = '\0';
    debugger_ = false;
    verbose_ = false;
}
