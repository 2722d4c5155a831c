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

/* Every request once, as X(code, C++ name, name in traces): the request
   names below, the C++ ControlRequest and every tool's table of requests
   are made from this list, so that a request added here reaches each
   switch over ControlRequest, which the compiler then finds incomplete. */
#define SK_SERIAL_REQUESTS(X)                                   \
    X(SK_SERIAL_REQUEST_LIST_PORTS, RequestListPorts, "ListPorts") \
    X(SK_SERIAL_REQUEST_GET_U32, RequestGetU32, "GetU32")         \
    X(SK_SERIAL_REQUEST_GET_TEXT, RequestGetText, "GetText")      \
    X(SK_SERIAL_REQUEST_SET_U32, RequestSetU32, "SetU32")

/* A request's name, as traces and diagnostics give it; NULL for a code that
   is no request of the list. Two requests of one code would be two equal
   cases here, which does not compile. */
static inline const char* SkSerialRequestName(U32 code) {
    switch (code) {
#define SK_SERIAL_REQUEST_NAME_CASE(code_, cpp_, name_) \
    case code_: return name_;
        SK_SERIAL_REQUESTS(SK_SERIAL_REQUEST_NAME_CASE)
#undef SK_SERIAL_REQUEST_NAME_CASE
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
/* The same as typed constants, for C++ callers. A switch over
   ControlRequest names every request and has no default, so that one
   left out is a compile error (-Wswitch); a code off the wire becomes one
   through KnownControlRequest, which refuses any other. */
enum class ControlRequest : U32 {
#define SK_SERIAL_REQUEST_ENUMERATOR(code_, cpp_, name_) cpp_ = code_,
    SK_SERIAL_REQUESTS(SK_SERIAL_REQUEST_ENUMERATOR)
#undef SK_SERIAL_REQUEST_ENUMERATOR
};

inline constexpr ControlRequest kControlRequests[] = {
#define SK_SERIAL_REQUEST_ELEMENT(code_, cpp_, name_) ControlRequest::cpp_,
    SK_SERIAL_REQUESTS(SK_SERIAL_REQUEST_ELEMENT)
#undef SK_SERIAL_REQUEST_ELEMENT
};

/* True, with `request` set, when `code` is a request of the list. */
inline constexpr bool KnownControlRequest(U32 code, ControlRequest& request) {
    for (const ControlRequest known : kControlRequests) {
        if (static_cast<U32>(known) != code) continue;
        request = known;
        return true;
    }
    return false;
}

inline const char* ControlRequestName(ControlRequest request) {
    return SkSerialRequestName(static_cast<U32>(request));
}

#endif
