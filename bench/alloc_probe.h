// Counts the heap allocations that one shared object makes itself while the
// probe is running: a malloc, calloc, realloc or aligned allocation counts
// for the object when the innermost frame of its call stack that lies
// outside the C and C++ runtime belongs to that object. An allocation that
// the object's call into some other library makes (a store, a driver)
// counts for that library, not for the object.
//
// Allocations that the dynamic loader makes while the object maps or unmaps
// a library (an allocation whose stack passes through the loader before it
// reaches the object) are counted apart: they belong to the system's
// library loading, not to the object's own code.
//
// The probe replaces the allocation functions of the process; without a
// sanitizer build (which brings its own) it is available.
#pragma once

#include <cstdint>

struct AllocationCount {
    std::uint64_t calls;
    std::uint64_t bytes;
    std::uint64_t loaderCalls;  // the loader's, on the object's behalf
    std::uint64_t loaderBytes;
};

extern "C" {
// False when the allocation functions could not be replaced (sanitizer builds).
bool AllocProbe_Available();
// Starts counting for the object that contains `addressInObject`.
void AllocProbe_Start(const void* addressInObject);
// Stops counting and returns what was counted since the start.
AllocationCount AllocProbe_Stop();
}
