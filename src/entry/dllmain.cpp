// The system's entry point: the module prepares nothing at load time and
// tears nothing down at unload; it only asks not to be told about threads.
#include "dllmain.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
