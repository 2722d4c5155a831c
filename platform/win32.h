// The Win32 kernel services that the module uses. The Windows build takes
// them from the system; elsewhere this layer supplies them over the
// platform's dynamic loader and atomics.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#else

#include <cstdint>

#define WINAPI

typedef void* HMODULE;
typedef HMODULE HINSTANCE;
typedef int BOOL;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef void* LPVOID;
typedef void (*FARPROC)();
typedef void* HANDLE;

// Only the 64-bit view; nothing here uses the two halves.
struct LARGE_INTEGER {
    std::int64_t QuadPart;
};

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;
inline constexpr DWORD FILE_SHARE_READ = 0x0001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x0002;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The system errors that the calls below leave for GetLastError.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;

// A path with a drive letter ("C:\dir\file.dll") names a file below the
// directory that the setting SERIALKIV_PREFIX points to, the way a Wine
// prefix does: drive C is $SERIALKIV_PREFIX/drive_c. Without the setting the
// prefix is ~/.serialkiv. Any other path is used as it stands.
//
// A failure leaves the error that Windows gives for it: ERROR_MOD_NOT_FOUND
// for a file that is not there and for one whose dependency the loader
// cannot find, ERROR_BAD_EXE_FORMAT for a file that is no library of this
// machine's kind, ERROR_PROC_NOT_FOUND for a symbol that one of them lacks
// (as Windows does for a missing import), and GetProcAddress
// ERROR_PROC_NOT_FOUND for a name the library does not export.
HMODULE LoadLibraryA(const char* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
BOOL DisableThreadLibraryCalls(HMODULE module);
LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);

// The calling thread's last error, as the calls here leave it.
DWORD GetLastError();
void SetLastError(DWORD error);

// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES
// with ERROR_FILE_NOT_FOUND when nothing is there. Paths map as for
// LoadLibraryA.
DWORD GetFileAttributesA(const char* path);

// The process environment. GetEnvironmentVariableA answers as Windows does:
// the length copied (without the terminator), the size needed (with it)
// when `size` is too small, 0 when the variable is not set (leaving
// ERROR_ENVVAR_NOT_FOUND).
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableA(const char* name, const char* value);

// Files, as far as appending to one goes: `access` FILE_APPEND_DATA
// (writes go to the end, each in one piece), `creation` OPEN_ALWAYS
// or OPEN_EXISTING; anything else fails. Sharing is what
// POSIX always does. Paths map as for LoadLibraryA. A refused open leaves
// ERROR_PATH_NOT_FOUND when a folder on the way is missing (or the path
// does not map), otherwise ERROR_ACCESS_DENIED, as Windows gives for a
// folder or a file it may not write.
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD creation, DWORD flags,
                   HANDLE templateFile);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written, void* overlapped);
BOOL CloseHandle(HANDLE handle);

// With no debugger to receive it, the text goes to standard error.
void OutputDebugStringA(const char* text);

// A monotonic clock in nanoseconds.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// The kernel's number of the calling thread, never 0.
DWORD GetCurrentThreadId();

#endif
