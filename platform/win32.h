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

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

// A path with a drive letter ("C:\dir\file.dll") names a file below the
// directory that the setting SERIALKIV_PREFIX points to, the way a Wine
// prefix does: drive C is $SERIALKIV_PREFIX/drive_c. Without the setting the
// prefix is ~/.serialkiv. Any other path is used as it stands.
HMODULE LoadLibraryA(const char* path);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
BOOL DisableThreadLibraryCalls(HMODULE module);
LONG InterlockedIncrement(volatile LONG* value);
LONG InterlockedDecrement(volatile LONG* value);

#endif
