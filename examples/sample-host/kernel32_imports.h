/* The few KERNEL32 functions that the sample calls, declared here so that it
   builds with any C compiler of the platform, with or without the Windows
   headers (the clang build of the sample has none). The types are the
   binary ones: handles are pointers, DWORD is 32 bits. */
#ifndef SAMPLE_KERNEL32_IMPORTS_H
#define SAMPLE_KERNEL32_IMPORTS_H

#include <stdint.h>

#if defined(_MSC_VER)
#define SAMPLE_IMPORT __declspec(dllimport)
#define SAMPLE_WINAPI __stdcall
#else
#define SAMPLE_IMPORT __attribute__((dllimport))
#define SAMPLE_WINAPI __attribute__((stdcall))
#endif

/* Any exported function; cast to its own type before the call. */
typedef void (*SampleProc)(void);

SAMPLE_IMPORT void* SAMPLE_WINAPI LoadLibraryA(const char* name);
SAMPLE_IMPORT int SAMPLE_WINAPI FreeLibrary(void* module);
SAMPLE_IMPORT SampleProc SAMPLE_WINAPI GetProcAddress(void* module, const char* name);
SAMPLE_IMPORT void* SAMPLE_WINAPI FindResourceA(void* module, const char* name, const char* type);
SAMPLE_IMPORT void* SAMPLE_WINAPI LoadResource(void* module, void* resource);
SAMPLE_IMPORT const void* SAMPLE_WINAPI LockResource(void* loaded);
SAMPLE_IMPORT uint32_t SAMPLE_WINAPI SizeofResource(void* module, void* resource);

#endif
