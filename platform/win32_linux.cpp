// The Win32 kernel services over the dynamic loader, atomics and POSIX files.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dos_paths.h"
#include "win32.h"

namespace {
std::atomic<unsigned> openLibraryCount{0};
std::atomic<unsigned> disableThreadLibraryCallsCount{0};
}  // namespace

unsigned platform::OpenLibraryCount() { return openLibraryCount.load(); }

HMODULE LoadLibraryA(const char* path) {
    if (path == nullptr) return nullptr;
    char mapped[PATH_MAX];
    if (!platform::MapDosPath(path, mapped, sizeof mapped)) return nullptr;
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

DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size) {
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    if (value == nullptr) return 0;
    const std::size_t length = std::strlen(value);
    if (buffer == nullptr || length >= size) return static_cast<DWORD>(length + 1);
    std::memcpy(buffer, value, length + 1);
    return static_cast<DWORD>(length);
}

BOOL SetEnvironmentVariableA(const char* name, const char* value) {
    if (name == nullptr) return FALSE;
    return (value != nullptr ? setenv(name, value, 1) : unsetenv(name)) == 0 ? TRUE : FALSE;
}

namespace {

int DescriptorOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

}  // namespace

HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE) {
    if (path == nullptr || access != FILE_APPEND_DATA) return INVALID_HANDLE_VALUE;
    int flags = O_WRONLY | O_APPEND | O_CLOEXEC;
    switch (creation) {
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING: break;
    default: return INVALID_HANDLE_VALUE;
    }
    char mapped[PATH_MAX];
    if (!platform::MapDosPath(path, mapped, sizeof mapped)) return INVALID_HANDLE_VALUE;
    const int descriptor = open(mapped, flags, 0666);
    if (descriptor < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written, void*) {
    const ssize_t result = write(DescriptorOf(file), buffer, size);
    if (written != nullptr) *written = result > 0 ? static_cast<DWORD>(result) : 0;
    return result >= 0 ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE handle) { return close(DescriptorOf(handle)) == 0 ? TRUE : FALSE; }

void OutputDebugStringA(const char* text) {
    if (text == nullptr) return;
    // One write, so that lines of several threads do not mix.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    count->QuadPart = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000000000;
    return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
