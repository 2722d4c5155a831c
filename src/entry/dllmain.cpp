// The system's entry point: the module asks not to be told about threads,
// and the shipped module's own exception support takes its thread-local
// slot at load and gives it back at unload (modulert/module_runtime.h).
// Nothing else is prepared at load or torn down at unload.
#include "dllmain.h"

#include "module_runtime.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        return PrepareModuleRuntime() ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH) ReleaseModuleRuntime();
    return TRUE;
}
