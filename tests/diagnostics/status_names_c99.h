// What a C99 translation unit makes of the shared status names.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
const char* StatusNameSeenFromC(int32_t status);
const char* SystemErrorNameSeenFromC(uint32_t error);
// `text` holds at least 11 bytes.
const char* HexSeenFromC(uint32_t value, char* text);
#ifdef __cplusplus
}
#endif
