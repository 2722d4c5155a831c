// The Win32 kernel services over the dynamic loader and atomics.
#include <dlfcn.h>

#include <atomic>
#include <climits>

#include "dos_paths.h"
#include "win32.h"

namespace {
std::atomic<unsigned> openLibraryCount{0};
std::atomic<unsigned> disableThreadLibraryCallsCount{0};
}  // namespace

unsigned platform::OpenLibraryCount() { return openLibraryCount.load(); }

HMODULE LoadLibraryA(const char* path) {
    if (path == nullptr) return nullptr;
    char scratch[PATH_MAX];
    const char* mapped = platform::MapDosPathForLoading(path, scratch);
    if (mapped == nullptr) return nullptr;
    HMODULE library = dlopen(mapped, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) openLibraryCount.fetch_add(1);
    return library;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr || dlclose(module) != 0) return FALSE;
    openLibraryCount.fetch_sub(1);
    return TRUE;
}

unsigned platform::DisableThreadLibraryCallsCount() { return disableThreadLibraryCallsCount.load(); }

// Threads never notify a shared object here, so there is nothing to switch
// off; the call is only counted.
BOOL DisableThreadLibraryCalls(HMODULE module) {
    disableThreadLibraryCallsCount.fetch_add(1);
    return module != nullptr ? TRUE : FALSE;
}

LONG InterlockedIncrement(volatile LONG* value) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(value)).fetch_add(1) + 1;
}

LONG InterlockedDecrement(volatile LONG* value) {
    return std::atomic_ref<LONG>(*const_cast<LONG*>(value)).fetch_sub(1) - 1;
}
