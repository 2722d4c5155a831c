// The Win32 kernel services over the dynamic loader, atomics and POSIX files.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dos_paths.h"
#include "win32.h"

namespace {

// Counts successful loads, not distinct libraries: loading one file twice adds two, and each
// successful FreeLibrary takes one away.
std::atomic<unsigned> openLibraryCount{0};
std::atomic<unsigned> disableThreadLibraryCallsCount{0};

// Reached without a call into the dynamic loader, as the calls that set it
// are the system's own on Windows: the module's calls of them are counted
// as its own work and should cost what the system's do.
[[gnu::tls_model("initial-exec")]] thread_local DWORD lastError = 0;
// A fixed field, as the module loads its driver through LoadLibraryA.
thread_local char lastLoaderMessage[512] = "";

void KeepLoaderMessage(const char* message) {
    // strncpy leaves no terminator when the message fills the field, so the last byte is set by
    // hand and a longer message is cut to 511 characters. A null message clears what an earlier
    // failure left.
    std::strncpy(lastLoaderMessage, message != nullptr ? message : "", sizeof lastLoaderMessage - 1);
    lastLoaderMessage[sizeof lastLoaderMessage - 1] = '\0';
}

// Whether the file begins as a shared object of this process's class does.
bool IsElfOfOwnClass(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    unsigned char identity[EI_NIDENT] = {};
    const ssize_t got = read(descriptor, identity, sizeof identity);
    close(descriptor);
    constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    // A file shorter than the identity bytes fails on the count, before the zeroes left in the
    // array are compared.
    return got == EI_NIDENT && std::memcmp(identity, ELFMAG, SELFMAG) == 0 && identity[EI_CLASS] == kOwnClass;
}

// The Windows error for a library at `mapped` that dlopen refused, with
// the loader's reason: the file's own state first, then what the loader
// says of the libraries it depends on.
DWORD LoadingError(const char* mapped, const char* reason) {
    struct stat file{};
    // A missing file and a directory end here, so the loader's text is consulted only for a file
    // that exists and has the right header.
    if (stat(mapped, &file) != 0 || S_ISDIR(file.st_mode)) return ERROR_MOD_NOT_FOUND;
    if (!IsElfOfOwnClass(mapped)) return ERROR_BAD_EXE_FORMAT;
    if (reason != nullptr && std::strstr(reason, "undefined symbol") != nullptr) return ERROR_PROC_NOT_FOUND;
    if (reason != nullptr && std::strstr(reason, "wrong ELF class") != nullptr) return ERROR_BAD_EXE_FORMAT;
    return ERROR_MOD_NOT_FOUND;
}

}  // namespace

unsigned platform::OpenLibraryCount() { return openLibraryCount.load(); }

const char* platform::LastLoaderMessage() { return lastLoaderMessage; }

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

HMODULE LoadLibraryA(const char* path) {
    if (path == nullptr) {
        lastError = ERROR_MOD_NOT_FOUND;
        KeepLoaderMessage(nullptr);
        return nullptr;
    }
    char scratch[PATH_MAX];
    // The result may point into scratch, so scratch has to live until the last use of mapped
    // below.
    const char* mapped = platform::MapDosPathForLoading(path, scratch);
    if (mapped == nullptr) {
        lastError = ERROR_PATH_NOT_FOUND;
        KeepLoaderMessage(nullptr);
        return nullptr;
    }
    // RTLD_NOW resolves undefined functions here, so a missing symbol fails the load instead of
    // the first call to it.
    HMODULE library = dlopen(mapped, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror clears its message once read, so it is read a single time and the pointer serves
        // both the kept copy and the choice of error.
        const char* message = dlerror();
        KeepLoaderMessage(message);
        lastError = LoadingError(mapped, message);
        return nullptr;
    }
    openLibraryCount.fetch_add(1);
    return library;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    FARPROC proc = module != nullptr && name != nullptr ? reinterpret_cast<FARPROC>(dlsym(module, name)) : nullptr;
    if (proc == nullptr) lastError = ERROR_PROC_NOT_FOUND;
    return proc;
}

DWORD GetFileAttributesA(const char* path) {
    char mapped[PATH_MAX];
    struct stat file{};
    // MapDosPath reads the settings anew on each call, unlike the mapping for loading, whose drive
    // root is fixed at first use. An unmappable path and a failed stat give the same error.
    if (path == nullptr || !platform::MapDosPath(path, mapped, sizeof mapped) || stat(mapped, &file) != 0) {
        lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(file.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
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
    if (value == nullptr) {
        lastError = ERROR_ENVVAR_NOT_FOUND;  // as Windows leaves it for a variable that is not set
        return 0;
    }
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

// INVALID_HANDLE_VALUE turns back into -1, which write and close refuse, so a failed CreateFileA
// result makes WriteFile and CloseHandle return FALSE.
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
    if (!platform::MapDosPath(path, mapped, sizeof mapped)) {
        lastError = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    const int descriptor = open(mapped, flags, 0666);
    if (descriptor < 0) {
        lastError = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(descriptor));
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written, void*) {
    const ssize_t result = write(DescriptorOf(file), buffer, size);
    // A short write still returns TRUE; *written is what tells the caller how much went out.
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
    // 2 s and 5 ns give 2000000005. The scale must match the frequency that
    // QueryPerformanceFrequency reports.
    count->QuadPart = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = 1000000000;
    return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
