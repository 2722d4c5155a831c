// Tests with the module's diagnostics on: the process's setting for the
// length of a test, a file of the test's own for the lines or a capture
// of what went to the debugger, and reading the lines back, each checked
// to be one line of plain text of at most 254 bytes and its line end.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "call_recorder.h"
#include "serialkiv/serialkiv.h"
#include "support/module_fixture.h"
#include "support/scratch_files.h"
#include "win32.h"

inline constexpr char kDiagnosticsVariable[] = SERIALKIV_DIAGNOSTICS_SETTING;

// Sets the variable, or removes it for a null value; removes it again at the end.
// The import and the board comparison read the variable only while the last
// reading found it set, so a value is announced first: a detection with
// refused arguments reads the variable while it names a folder, which no
// line can be written to.
class DiagnosticsSetting {
public:
    explicit DiagnosticsSetting(const char* value) {
        if (value != nullptr) {
            SetEnvironmentVariableA(kDiagnosticsVariable, std::filesystem::temp_directory_path().string().c_str());
            ModuleUnderTest().exports().detectBoards(nullptr, nullptr, nullptr);
        }
        SetEnvironmentVariableA(kDiagnosticsVariable, value);
    }
    explicit DiagnosticsSetting(const std::string& value) : DiagnosticsSetting(value.c_str()) {}
    ~DiagnosticsSetting() { SetEnvironmentVariableA(kDiagnosticsVariable, nullptr); }
    DiagnosticsSetting(const DiagnosticsSetting&) = delete;
    DiagnosticsSetting& operator=(const DiagnosticsSetting&) = delete;
};

// The line end of lines in a file: the system's own. Lines to the
// debugger end with LF on both.
#if defined(_WIN32)
inline constexpr char kFileLineEnd[] = "\r\n";
#else
inline constexpr char kFileLineEnd[] = "\n";
#endif

// Every line of `text`; each must end with `lineEnd`, be at most 254 bytes
// before it and hold printable ASCII only.
inline std::vector<std::string> CheckedLines(const std::string& text, const std::string& lineEnd = "\n") {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(lineEnd, start);
        EXPECT_NE(end, std::string::npos) << "a line without its line end: " << text.substr(start);
        if (end == std::string::npos) break;
        std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 254u) << line;
        for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << "byte " << int(c) << " in " << line;
        lines.push_back(std::move(line));
        start = end + lineEnd.size();
    }
    return lines;
}

inline std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    return CheckedLines(FileBytes(file), kFileLineEnd);
}

// A file of the test's own for the lines, nothing there at first, removed
// at the end.
class DiagnosticsFile {
public:
    DiagnosticsFile() = default;
    ~DiagnosticsFile() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    DiagnosticsFile(const DiagnosticsFile&) = delete;
    DiagnosticsFile& operator=(const DiagnosticsFile&) = delete;

    std::vector<std::string> Lines() const { return LinesOf(path); }

    // Whether a handle of this process still has the file open: Windows
    // refuses to open it for no sharing then; natively one of the
    // process's descriptors leads to it.
    bool HeldOpen() const {
#if defined(_WIN32)
        const HANDLE alone = CreateFileA(path.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        if (alone == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
        CloseHandle(alone);
        return false;
#else
        std::error_code ignored;
        const std::filesystem::path file = std::filesystem::canonical(path, ignored);
        for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
            if (std::filesystem::read_symlink(descriptor.path(), ignored) == file) return true;
        }
        return false;
#endif
    }

    const std::filesystem::path path = FreshScratchPath("lines.txt");
};

// A test with its file for the lines.
class DiagnosticsFileTest : public ::testing::Test {
protected:
    DiagnosticsFile file;
};

#if defined(_WIN32)

namespace debugger_capture {

inline constexpr DWORD kDebugText = 0x40010006;  // DBG_PRINTEXCEPTION_C
inline std::mutex textsGuard;
inline std::map<DWORD, std::string> textsByThread;

inline LONG WINAPI CollectDebugText(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode == kDebugText && record->NumberParameters >= 2) {
        const std::lock_guard<std::mutex> lock(textsGuard);
        textsByThread[GetCurrentThreadId()] += reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace debugger_capture

// What the calls of `work` sent to the debugger, by the thread that sent
// it. OutputDebugStringA hands its text to a debugger through an
// exception, which a vectored exception handler sees first.
template <class Work>
std::map<DWORD, std::string> DebuggerTextsByThread(Work work) {
    using namespace debugger_capture;
    textsByThread.clear();
    void* handler = AddVectoredExceptionHandler(1, CollectDebugText);
    work();
    RemoveVectoredExceptionHandler(handler);
    const std::lock_guard<std::mutex> lock(textsGuard);
    return std::exchange(textsByThread, {});
}

#endif

// Whether the line gives a time as "<whole>.<three digits> ms: ".
inline bool GivesMilliseconds(const std::string& line) {
    const std::size_t unit = line.find(" ms: ");
    if (unit == std::string::npos || unit < 6) return false;
    std::size_t start = line.rfind(' ', unit - 1);
    if (start == std::string::npos) return false;
    const std::string time = line.substr(start + 1, unit - start - 1);
    const std::size_t point = time.find('.');
    if (point == std::string::npos || point == 0 || time.size() - point != 4) return false;
    for (std::size_t i = 0; i < time.size(); ++i) {
        if (i != point && (time[i] < '0' || time[i] > '9')) return false;
    }
    return true;
}

// What a closing line counts.
struct ClosingCounts {
    std::size_t driverRequests = 0;
    std::size_t storeCalls = 0;
    std::size_t referenceCalls = 0;  // AddRef and Release
    std::size_t textFrees = 0;
    std::size_t defaultsUsed = 0;  // attributes that the driver did not answer for
};

// The counts of a call as the store and the host's allocator saw them:
// `freesBefore` is AllocatorCounts().frees before the call. The AddRef
// that answers a QueryInterface is the store's own, recorded right after it.
inline ClosingCounts SeenCounts(std::size_t driverRequests, const memstore::CallRecorder& recorder, U32 freesBefore,
                                std::size_t defaultsUsed = 0) {
    using memstore::StoreMethod;
    std::size_t referenceCalls = 0;
    bool afterQuery = false;
    for (const memstore::StoreCall& call : recorder.Calls()) {
        const bool reference = call.method == StoreMethod::AddRef || call.method == StoreMethod::Release;
        if (reference && !(afterQuery && call.method == StoreMethod::AddRef)) ++referenceCalls;
        afterQuery = call.method == StoreMethod::QueryInterface;
    }
    return {driverRequests, recorder.StatusCalls().size(), referenceCalls, AllocatorCounts().frees - freesBefore,
            defaultsUsed};
}

inline std::string CountsText(const ClosingCounts& counts) {
    std::string text = std::to_string(counts.driverRequests) + " driver requests, ";
    if (counts.defaultsUsed == 1) text += "1 attribute unanswered, default used, ";
    if (counts.defaultsUsed > 1) text += std::to_string(counts.defaultsUsed) + " attributes unanswered, defaults used, ";
    return text + std::to_string(counts.storeCalls) + " store calls, " + std::to_string(counts.referenceCalls) +
           " reference calls, " + std::to_string(counts.textFrees) + " text frees, ";
}

// A closing line: the export with its arguments, the counts, a time, and
// the result.
inline ::testing::Matcher<std::string> Closing(const std::string& exportAndArguments, const ClosingCounts& counts,
                                               const std::string& result) {
    return ::testing::AllOf(::testing::StartsWith("serialkiv "),
                            ::testing::HasSubstr(": " + exportAndArguments + ": " + CountsText(counts)),
                            ::testing::Truly(GivesMilliseconds), ::testing::EndsWith(" ms: " + result));
}
// A call that takes and gives back no references and texts.
inline ::testing::Matcher<std::string> Closing(const std::string& exportAndArguments, std::size_t requests,
                                               std::size_t storeCalls, const std::string& result) {
    return Closing(exportAndArguments, ClosingCounts{requests, storeCalls}, result);
}

// A failure line: where, and what failed.
inline ::testing::Matcher<std::string> FailureAt(const std::string& exportStepAndSubject, const std::string& what) {
    return ::testing::AllOf(::testing::StartsWith("serialkiv "),
                            ::testing::EndsWith(": " + exportStepAndSubject + ": " + what));
}
