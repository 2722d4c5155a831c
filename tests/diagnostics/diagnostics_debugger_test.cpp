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

constexpr DWORD kDebugText = 0x40010006;  // DBG_PRINTEXCEPTION_C
std::string debuggerTexts;

LONG WINAPI CollectDebugText(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode == kDebugText && record->NumberParameters >= 2) {
        debuggerTexts += reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// What the calls of `work` sent to the debugger.
template <class Work>
std::string DebuggerOutputOf(Work work) {
    debuggerTexts.clear();
    void* handler = AddVectoredExceptionHandler(1, CollectDebugText);
    work();
    RemoveVectoredExceptionHandler(handler);
    return debuggerTexts;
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

}  // namespace
