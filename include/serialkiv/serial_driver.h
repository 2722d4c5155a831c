// The serial driver library's one control-request entry.
#pragma once

#include "serialkiv/abi_types.h"

// Nonzero is success, 0 failure.
using VySerialExpertControlRequestFn = std::int32_t(SK_STDCALL*)(const char* resource, U32 code, const void* in,
                                                                  U32 inSize, void* out, U32 outSize,
                                                                  U32* outLength);

inline constexpr const char kSerialDriverPath[] = "C:\\vy-rt\\system\\serial.dll";
inline constexpr const char kSerialDriverEntryName[] = "VySerialExpertControlRequest";
