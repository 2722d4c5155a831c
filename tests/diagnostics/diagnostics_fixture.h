// Tests with the module's diagnostics on: the process's setting for the
// length of a test, a file of the test's own for the lines, and reading
// them back, each checked to be one line of plain text of at most 255
// bytes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "win32.h"

inline constexpr char kDiagnosticsVariable[] = "SERIALKIV_DIAGNOSTICS";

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

// A path of this test's own in the temporary folder, nothing there yet.
inline std::filesystem::path FreshTemporaryPath(const std::string& leaf) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("serialkiv-diagnostics-") + std::to_string(GetCurrentThreadId()) + "-" +
                       test->test_suite_name() + "-" + test->name() + "-" + leaf;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    return path;
}

// Every line of `text`; each must end with a line end, be at most 255
// bytes with it and hold printable ASCII only.
inline std::vector<std::string> CheckedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "a line without its line end: " << text.substr(start);
        if (end == std::string::npos) break;
        std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size() + 1, 255u) << line;
        for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << "byte " << int(c) << " in " << line;
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

inline std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CheckedLines(text);
}

// A file of the test's own as the setting, removed at the end.
class DiagnosticsFileTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(file); }
    std::vector<std::string> Lines() const { return LinesOf(file); }

    const std::filesystem::path file = FreshTemporaryPath("lines.txt");
};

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

// A closing line: the export with its arguments, the counts, a time, and
// the result.
inline ::testing::Matcher<std::string> Closing(const std::string& exportAndArguments, std::size_t requests,
                                               std::size_t storeCalls, const std::string& result) {
    return ::testing::AllOf(
        ::testing::StartsWith("serialkiv "),
        ::testing::HasSubstr(": " + exportAndArguments + ": " + std::to_string(requests) + " driver requests, " +
                             std::to_string(storeCalls) + " store calls, "),
        ::testing::Truly(GivesMilliseconds), ::testing::EndsWith(" ms: " + result));
}

// A failure line: where, and what failed.
inline ::testing::Matcher<std::string> FailureAt(const std::string& exportStepAndSubject, const std::string& what) {
    return ::testing::AllOf(::testing::StartsWith("serialkiv "),
                            ::testing::EndsWith(": " + exportStepAndSubject + ": " + what));
}
