/* The host framework's utility library: the allocator for memory that
   crosses between the module and the host. */
#pragma once

#include "serialkiv/abi_types.h"

#if defined(_WIN32)
#define CWZUTILS_API
#else
#define CWZUTILS_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* A block of at least `size` bytes, or null when none can be had. */
CWZUTILS_API void* SK_STDCALL cwzAlloc(U32 size);
CWZUTILS_API void SK_STDCALL cwzFree(void* block);
#ifdef __cplusplus
}
#endif
