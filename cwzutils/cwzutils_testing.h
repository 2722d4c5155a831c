// What the project's own cwzutils adds for tests: counts of what it handed
// out and took back, refusing allocations on request, and filling the
// blocks it hands out with a pattern, as a heap that reuses memory leaves
// them holding earlier contents.
#pragma once

#include "serialkiv/cwzutils.h"

struct CwzUtilsCounts {
    U32 allocations;         // blocks handed out
    U32 frees;               // blocks given back
    U32 live;                // handed out and not yet given back
    U32 unknownFrees;        // cwzFree of a block not handed out (or given back twice)
    U32 refusedAllocations;  // cwzAlloc calls answered with null on request
};

inline constexpr U32 kCwzTestingNoPattern = 0xFFFFFFFFu;

extern "C" {
CWZUTILS_API void SK_STDCALL cwzTesting_GetCounts(CwzUtilsCounts* counts);
// The next `count` calls of cwzAlloc return null.
CWZUTILS_API void SK_STDCALL cwzTesting_RefuseAllocations(U32 count);
// Every block that cwzAlloc hands out from now on has each byte set to
// `pattern` (0 to 255); kCwzTestingNoPattern leaves them as the heap gives them.
CWZUTILS_API void SK_STDCALL cwzTesting_FillAllocations(U32 pattern);
}
