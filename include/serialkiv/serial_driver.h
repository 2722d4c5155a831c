/* The serial driver library's one control-request entry. */
#pragma once

#include "serialkiv/abi_types.h"

/* Nonzero is success, 0 failure. */
typedef int32_t(SK_STDCALL* VySerialExpertControlRequestFn)(const char* resource, U32 code, const void* in,
                                                            U32 inSize, void* out, U32 outSize, U32* outLength);

SK_CONSTANT(char, kSerialDriverPath)[] = "C:\\vy-rt\\system\\serial.dll";
SK_CONSTANT(char, kSerialDriverEntryName)[] = "VySerialExpertControlRequest";
