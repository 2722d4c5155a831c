#include "module_runtime.h"

bool PrepareModuleRuntime() {
    if (!ImageNeedsNoRuntimeRelocation()) return false;
    return PrepareExceptionState();
}

void ReleaseModuleRuntime() { ReleaseExceptionState(); }
