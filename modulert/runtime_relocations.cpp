// Runtime relocations are the linker's way to let code reach data imported
// from another DLL as if it were its own, by patching the image at load.
// The module imports functions only, so its image has none; the C
// runtime's start-up would otherwise patch them itself and, on a bad one,
// write to standard error and end the process. Here their absence is
// checked at load, and an image that had some would fail to load instead.
#include <cstdint>

#include "module_runtime.h"

// Bounds of the list, as the linker names them.
extern "C" const std::uint8_t __RUNTIME_PSEUDO_RELOC_LIST__[];
extern "C" const std::uint8_t __RUNTIME_PSEUDO_RELOC_LIST_END__[];

// Called by the C runtime's start-up before DllMain; the check itself is
// part of DllMain's preparation, which can refuse the load.
extern "C" void _pei386_runtime_relocator() {}

bool ImageNeedsNoRuntimeRelocation() {
    const std::uint8_t* const begin = __RUNTIME_PSEUDO_RELOC_LIST__;
    return begin == __RUNTIME_PSEUDO_RELOC_LIST_END__;
}
