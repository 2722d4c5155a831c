/* The serial driver library's one control-request entry, and the requests
   that it answers: their codes and the buffers that they exchange. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "serialkiv/abi_types.h"
#include "serialkiv/byte_order.h"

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

/* A request's name, as traces and diagnostics give it; NULL for a code that
   is none of the four. */
static inline const char* SkSerialRequestName(U32 code) {
    switch (code) {
    case SK_SERIAL_REQUEST_LIST_PORTS: return "ListPorts";
    case SK_SERIAL_REQUEST_GET_U32: return "GetU32";
    case SK_SERIAL_REQUEST_GET_TEXT: return "GetText";
    case SK_SERIAL_REQUEST_SET_U32: return "SetU32";
    default: return NULL;
    }
}

/* The presence map: byte k-1 nonzero when COM k exists, so the map's size
   is the highest COM number there can be. */
#define SK_SERIAL_PRESENCE_MAP_SIZE 256u
#define SK_SERIAL_HIGHEST_COM_NUMBER SK_SERIAL_PRESENCE_MAP_SIZE
/* An attribute name with its terminator fits a field of this size. */
#define SK_SERIAL_NAME_FIELD_SIZE 64u
#define SK_SERIAL_NAME_MAX_LENGTH (SK_SERIAL_NAME_FIELD_SIZE - 1u)
/* The output buffer of a text request. */
#define SK_SERIAL_TEXT_SIZE 64u
/* A 32-bit value, in a number request's output or a set record. */
#define SK_SERIAL_U32_SIZE 4u

/* The set record: the attribute name, terminated, in a field at its start,
   and the value after the field. */
#define SK_SERIAL_SET_RECORD_NAME_OFFSET 0u
#define SK_SERIAL_SET_RECORD_VALUE_OFFSET SK_SERIAL_NAME_FIELD_SIZE
#define SK_SERIAL_SET_RECORD_SIZE (SK_SERIAL_SET_RECORD_VALUE_OFFSET + SK_SERIAL_U32_SIZE)

/* Writes a set record: the first `length` characters of `name`, at most
   SK_SERIAL_NAME_MAX_LENGTH of them, zero bytes to the end of the name
   field, and the value. */
static inline void SkEncodeSetRecord(uint8_t* record, const char* name, size_t length, uint32_t value) {
    memset(record + SK_SERIAL_SET_RECORD_NAME_OFFSET, 0, SK_SERIAL_NAME_FIELD_SIZE);
    memcpy(record + SK_SERIAL_SET_RECORD_NAME_OFFSET, name,
           length < SK_SERIAL_NAME_FIELD_SIZE ? length : SK_SERIAL_NAME_MAX_LENGTH);
    SkPutLittleEndianU32(record + SK_SERIAL_SET_RECORD_VALUE_OFFSET, value);
}

/* A set record as read back: its name, terminated within the name field,
   and its value. */
typedef struct SkSetRecord {
    const char* name;
    uint32_t value;
} SkSetRecord;

/* Reads the `size` bytes at `in` as a set record: nonzero when they are
   one, of the record's size with the name terminated in its field. */
static inline int SkDecodeSetRecord(const void* in, U32 size, SkSetRecord* record) {
    const uint8_t* bytes = (const uint8_t*)in;
    const uint8_t* name = bytes + SK_SERIAL_SET_RECORD_NAME_OFFSET;
    U32 length = 0;
    if (bytes == NULL || size != SK_SERIAL_SET_RECORD_SIZE) return 0;
    while (length < SK_SERIAL_NAME_FIELD_SIZE && name[length] != 0) ++length;
    if (length == SK_SERIAL_NAME_FIELD_SIZE) return 0;
    record->name = (const char*)name;
    record->value = SkGetLittleEndianU32(bytes + SK_SERIAL_SET_RECORD_VALUE_OFFSET);
    return 1;
}

#ifdef __cplusplus
/* The request codes as a type, for C++ callers. */
enum class ControlRequest : U32 {
    RequestListPorts = SK_SERIAL_REQUEST_LIST_PORTS,
    RequestGetU32 = SK_SERIAL_REQUEST_GET_U32,
    RequestGetText = SK_SERIAL_REQUEST_GET_TEXT,
    RequestSetU32 = SK_SERIAL_REQUEST_SET_U32,
};
#endif
