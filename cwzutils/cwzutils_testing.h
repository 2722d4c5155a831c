// What the project's own cwzutils adds for tests: counts of what it handed
// out and took back, and refusing allocations on request.
#pragma once

#include "serialkiv/cwzutils.h"

struct CwzUtilsCounts {
    U32 allocations;         // blocks handed out
    U32 frees;               // blocks given back
    U32 live;                // handed out and not yet given back
    U32 unknownFrees;        // cwzFree of a block not handed out (or given back twice)
    U32 refusedAllocations;  // cwzAlloc calls answered with null on request
};

extern "C" {
CWZUTILS_API void SK_STDCALL cwzTesting_GetCounts(CwzUtilsCounts* counts);
// The next `count` calls of cwzAlloc return null.
CWZUTILS_API void SK_STDCALL cwzTesting_RefuseAllocations(U32 count);
}
