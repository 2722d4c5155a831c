// The system's entry point: the module asks not to be told about threads.
// The shipped module's own exception support takes its thread-local slot
// here and gives it back at unload (modulert/module_runtime.h); otherwise
// nothing is prepared at load or torn down at unload.
#include "dllmain.h"

#if defined(SK_OWN_EXCEPTION_RUNTIME)
#include "module_runtime.h"
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
#if defined(SK_OWN_EXCEPTION_RUNTIME)
        return PrepareModuleRuntime() ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH) {
        ReleaseModuleRuntime();
#endif
    }
    return TRUE;
}
