// The setting "debugger": each line goes to OutputDebugStringA, whole. On
// Windows a vectored exception handler sees the exception through which
// OutputDebugStringA hands a text to a debugger; natively the platform's
// OutputDebugStringA writes to standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/diagnostics_fixture.h"
#include "support/module_fixture.h"
#include "support/simulated_driver_fixture.h"

namespace {

using ::testing::ElementsAre;

#if defined(_WIN32)

// What the calls of `work` sent to the debugger.
template <class Work>
std::string DebuggerOutputOf(Work work) {
    std::string output;
    for (const auto& [thread, text] : DebuggerTextsByThread(work)) output += text;
    return output;
}

#else

template <class Work>
std::string DebuggerOutputOf(Work work) {
    ::testing::internal::CaptureStderr();
    work();
    return ::testing::internal::GetCapturedStderr();
}

#endif

TEST(DebuggerLines, EachLineGoesToTheDebuggerWhole) {
    const DiagnosticsSetting setting("debugger");
    const auto import = ModuleUnderTest().exports().importAdvancedSettings;
    simserial::LoadRack({{"builtInPorts", {RackPort(5, {{"SerialControllerType", "16550"}})}}});
    const std::string output = DebuggerOutputOf([&] { EXPECT_EQ(import(0, "COM5", 0, 0, 0, 0), status::Fail); });
    EXPECT_THAT(CheckedLines(output),
                ElementsAre(FailureAt("SerialKiv_ImportAdvancedSettings: import",
                                      "driver request GetText COM5 \"Standard\" refused: 0x80004005 E_FAIL"),
                            Closing("SerialKiv_ImportAdvancedSettings \"COM5\" force 0 tx 0 rx 0 mode 0", 5, 0,
                                    "0x80004005 E_FAIL")));
}

// The setting is read at each call: a process that turns from the
// debugger to a file writes each call's lines where the setting then says,
// whatever its case and blanks.
TEST(DebuggerLines, ACallAfterTheSettingTurnsToAFileWritesThereOnly) {
    const DiagnosticsFile file;
    const auto import = ModuleUnderTest().exports().importAdvancedSettings;
    simserial::LoadRack({{"builtInPorts", {RackPort(5, {{"SerialControllerType", "16550"}})}}});
    const auto closing =
        Closing("SerialKiv_ImportAdvancedSettings \"COM5\" force 0 tx 0 rx 0 mode 0", 5, 0, "0x80004005 E_FAIL");
    const DiagnosticsSetting setting(" Debugger ");
    EXPECT_THAT(CheckedLines(DebuggerOutputOf([&] { import(0, "COM5", 0, 0, 0, 0); })),
                ElementsAre(::testing::_, closing));
    EXPECT_FALSE(std::filesystem::exists(file.path));

    SetEnvironmentVariableA(kDiagnosticsVariable, file.path.string().c_str());
    EXPECT_EQ(DebuggerOutputOf([&] { import(0, "COM5", 0, 0, 0, 0); }), "");
    EXPECT_THAT(file.Lines(), ElementsAre(::testing::_, closing));
}

// A setting of no use says why, to the debugger, once for as long as it
// stays the same; it writes no other line.
TEST(DebuggerLines, ASettingOfNoUseIsToldOnceWithItsReason) {
    const std::filesystem::path missingFolder = FreshScratchPath("missing-folder");
    const std::string inMissingFolder = (missingFolder / "lines.txt").string();
    const std::string noPath = "neither \"debugger\" nor an absolute path: ";
    struct Case {
        const char* what;
        std::string value;
        std::string told;  // after "setting SERIALKIV_DIAGNOSTICS not used, "
    };
    const Case cases[] = {
        {"a relative path", "logs/serialkiv.log", noPath + "\"logs/serialkiv.log\""},
        {"a drive path but for a digit", "1:\\x", noPath + "\"1:\\x\""},
        {"a drive path but for the character after Z", "[:\\x", noPath + "\"[:\\x\""},
        {"a word that only begins with the keyword, with detail", "verbose: debuggers", noPath + "\"debuggers\""},
        // The path as far as the line holds it: the reason comes first.
        {"a file in a missing folder", inMissingFolder,
         "the file cannot be opened, system error 3 ERROR_PATH_NOT_FOUND: \"" + inMissingFolder.substr(0, 40)},
        {"a value too long", std::string(600, 'x'), "longer than 511 characters: 600"},
        {"blanks only", " \t  ", noPath + "\"\""},
        {"a drive and a colon without a slash", "C:x", noPath + "\"C:x\""},
        // Absolute, with either slash and either case of drive letter: the
        // file is tried, and its folder is missing.
        {"a drive path with forward slashes", "C:/serialkiv-no-such-folder/x.log",
         "the file cannot be opened, system error 3 ERROR_PATH_NOT_FOUND: \"C:/serialkiv-no-such-folder/x.log\""},
        {"a lower-case drive letter", "z:\\serialkiv-no-such-folder\\x.log",
         "the file cannot be opened, system error 3 ERROR_PATH_NOT_FOUND: \"z:\\serialkiv-no-such-folder\\x.log\""},
    };
    const auto detect = ModuleUnderTest().exports().detectBoards;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DiagnosticsSetting setting(c.value);
        const std::string told = DebuggerOutputOf([&] {
            EXPECT_EQ(detect(nullptr, nullptr, nullptr), status::InvalidArg);
            EXPECT_EQ(detect(nullptr, nullptr, nullptr), status::InvalidArg);
        });
        EXPECT_THAT(CheckedLines(told),
                    ElementsAre(::testing::AllOf(::testing::StartsWith("serialkiv "),
                                                 ::testing::HasSubstr(": SerialKiv_DetectBoards: setting "
                                                                      "SERIALKIV_DIAGNOSTICS not used, " +
                                                                      c.told))));
    }
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
}

}  // namespace
