// The 72-byte block through which the host learns the expert component's
// class. Only the fields below are written; the rest keep what the host's
// allocator left there.
#pragma once

#include "serialkiv/abi_types.h"

namespace component_descriptor {
inline constexpr unsigned kKindOffset = 0;       // U32 5
inline constexpr unsigned kClassIdOffset = 8;    // ExpertClassId, 16 bytes
inline constexpr unsigned kZeroOffsets[] = {4, 24, 32, 36, 44};
inline constexpr U32 kKind = 5;
}  // namespace component_descriptor

void FillComponentDescriptor(unsigned char* block);
