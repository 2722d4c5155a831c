/* Values in the byte order of the binary boundary: least significant byte
   first, as the serial driver's values and the host's binary blocks go. */
#pragma once

#include <stdint.h>

static inline uint32_t SkGetLittleEndianU32(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static inline void SkPutLittleEndianU16(uint8_t* bytes, uint16_t value) {
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
}

static inline void SkPutLittleEndianU32(uint8_t* bytes, uint32_t value) {
    SkPutLittleEndianU16(bytes, (uint16_t)value);
    SkPutLittleEndianU16(bytes + 2, (uint16_t)(value >> 16));
}
