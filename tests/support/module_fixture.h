// The module under test, loaded from its real file as a host loads it, and
// the bookkeeping of the host allocator.
#pragma once

#include "cwzutils_testing.h"
#include "module_loader.h"

// Loaded once per test program and kept for its life.
LoadedModule& ModuleUnderTest();

inline CwzUtilsCounts AllocatorCounts() {
    CwzUtilsCounts counts{};
    cwzTesting_GetCounts(&counts);
    return counts;
}
