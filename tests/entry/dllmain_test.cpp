// The system entry point prepares nothing; it only switches thread calls off.
#include <gtest/gtest.h>

#include "entry/dllmain.h"

#if !defined(_WIN32)
#include "dos_paths.h"
#endif

namespace {

// Calls DllMain directly with each of the four loader reasons and expects TRUE. Outside Windows, a
// call counter also shows which reason switches thread notifications off.
TEST(DllMain, EveryReasonSucceeds) {
    for (DWORD reason : {DLL_PROCESS_DETACH, DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH})
        EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE) << "reason " << reason;
}

#if !defined(_WIN32)
TEST(DllMain, OnlyProcessAttachSwitchesThreadCallsOff) {
    int fakeModule = 0;
    for (DWORD reason : {DLL_PROCESS_DETACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_ATTACH}) {
        // The counter keeps running between calls, so each reason is judged by the difference it
        // makes.
        const unsigned before = platform::DisableThreadLibraryCallsCount();
        DllMain(&fakeModule, reason, nullptr);
        EXPECT_EQ(platform::DisableThreadLibraryCallsCount() - before, reason == DLL_PROCESS_ATTACH ? 1u : 0u)
            << "reason " << reason;
    }
}
#endif

}  // namespace
