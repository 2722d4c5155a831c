// The 72-byte block through which the host learns the expert component's
// class: the fields below, and 0 in every other byte (the host's loader
// reads the U32 fields at 4, 24, 32, 36 and 44 as zeros).
#pragma once

#include "serialkiv/abi_types.h"

namespace component_descriptor {
inline constexpr unsigned kKindOffset = 0;       // U32 5
inline constexpr unsigned kClassIdOffset = 8;    // ExpertClassId, 16 bytes
inline constexpr U32 kKind = 5;
}  // namespace component_descriptor

void FillComponentDescriptor(unsigned char* block);
