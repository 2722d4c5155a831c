/* The serial driver library's one control-request entry, and the requests
   that it answers: their codes and the buffers that they exchange. */
#pragma once

#include <stdint.h>

#include "serialkiv/abi_types.h"

/* Nonzero is success, 0 failure. */
typedef int32_t(SK_STDCALL* VySerialExpertControlRequestFn)(const char* resource, U32 code, const void* in,
                                                            U32 inSize, void* out, U32 outSize, U32* outLength);

SK_CONSTANT(char, kSerialDriverPath)[] = "C:\\vy-rt\\system\\serial.dll";
SK_CONSTANT(char, kSerialDriverEntryName)[] = "VySerialExpertControlRequest";

/* The request codes. A port's requests name the port by its resource name
   ("COM3"); the list request passes none. */
#define SK_SERIAL_REQUEST_LIST_PORTS 1u /* out: the presence map */
#define SK_SERIAL_REQUEST_GET_U32 2u    /* in: an attribute name; out: the value */
#define SK_SERIAL_REQUEST_GET_TEXT 3u   /* in: an attribute name; out: the text */
#define SK_SERIAL_REQUEST_SET_U32 4u    /* in: a set record; no output */

/* The presence map: byte k-1 nonzero when COM k exists. */
#define SK_SERIAL_PRESENCE_MAP_SIZE 256u
/* An attribute name with its terminator fits a field of this size. */
#define SK_SERIAL_NAME_FIELD_SIZE 64u
/* The output buffer of a text request. */
#define SK_SERIAL_TEXT_SIZE 64u
/* A 32-bit value, in a number request's output or a set record. */
#define SK_SERIAL_U32_SIZE 4u

/* The set record: the attribute name, terminated, in a field at its start,
   and the value after the field. */
#define SK_SERIAL_SET_RECORD_NAME_OFFSET 0u
#define SK_SERIAL_SET_RECORD_VALUE_OFFSET SK_SERIAL_NAME_FIELD_SIZE
#define SK_SERIAL_SET_RECORD_SIZE (SK_SERIAL_SET_RECORD_VALUE_OFFSET + SK_SERIAL_U32_SIZE)

/* The driver's values go least significant byte first, as do the host's
   binary blocks. */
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

#ifdef __cplusplus
/* The same as typed constants, for C++ callers. */
enum class ControlRequest : U32 {
    RequestListPorts = SK_SERIAL_REQUEST_LIST_PORTS,
    RequestGetU32 = SK_SERIAL_REQUEST_GET_U32,
    RequestGetText = SK_SERIAL_REQUEST_GET_TEXT,
    RequestSetU32 = SK_SERIAL_REQUEST_SET_U32,
};

inline constexpr U32 kPresenceMapSize = SK_SERIAL_PRESENCE_MAP_SIZE;
inline constexpr U32 kAttributeNameSize = SK_SERIAL_NAME_FIELD_SIZE;
inline constexpr U32 kDriverTextSize = SK_SERIAL_TEXT_SIZE;
#endif
