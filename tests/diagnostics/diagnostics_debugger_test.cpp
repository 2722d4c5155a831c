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

}  // namespace
