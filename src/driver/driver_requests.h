// The four control requests, each sent by one function that builds its
// buffers the way the driver expects them. Nothing else calls the entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/operation_diagnostics.h"
#include "driver/driver_channel.h"
#include "serialkiv/serial_driver.h"

// Byte k-1 nonzero: COM k exists.
using PresenceMap = unsigned char[SK_SERIAL_PRESENCE_MAP_SIZE];

// The attribute name input of a read request, in one of its two forms.
struct AttributeNameInput {
    const char* bytes;
    U32 size;
};

// A name asked for on its own: the name and its terminator. Inline, so
// that the length of a name written in the code is counted at compile time.
inline AttributeNameInput BareName(const char* attribute) {
    return {attribute, static_cast<U32>(std::char_traits<char>::length(attribute) + 1)};
}
// A name from an attribute table: its whole 64-byte field, zero-padded.
using AttributeNameField = char[SK_SERIAL_NAME_FIELD_SIZE];
inline AttributeNameInput NameField(const AttributeNameField& field) { return {field, SK_SERIAL_NAME_FIELD_SIZE}; }

// What the operation does when the driver refuses a read, for the line that
// diagnostics write about it.
enum class WhenRefused : bool { Fails, DefaultUsed };

// RequestListPorts: true when the driver answered with a map of exactly
// SK_SERIAL_PRESENCE_MAP_SIZE bytes.
bool ListDriverPorts(const DriverChannel& channel, PresenceMap& presence);

namespace driver_requests_detail {

// Sends the request and tells diagnostics about it; only for a diagnosed
// call, kept apart so that the undiagnosed path carries none of it. What
// the line says of the request (the attribute it names, the value a set
// sends) is read from its input there.
[[gnu::cold]] std::int32_t SendNoted(const DriverChannel& channel, const char* resource, ControlRequest request,
                                     const void* in, U32 inSize, void* out, U32 outSize, U32* outLength,
                                     WhenRefused whenRefused);

// Sends the request through the entry. Whether this thread's call is
// diagnosed cannot change while the request runs, so it is asked first.
inline std::int32_t Send(const DriverChannel& channel, const char* resource, ControlRequest request, const void* in,
                         U32 inSize, void* out, U32 outSize, U32* outLength, WhenRefused whenRefused) {
    if (diagnostics::AnyOperationDiagnosed()) [[unlikely]]
        return SendNoted(channel, resource, request, in, inSize, out, outSize, outLength, whenRefused);
    return channel.Send(resource, static_cast<U32>(request), in, inSize, out, outSize, outLength);
}

}  // namespace driver_requests_detail

// RequestGetU32: true when answered, with the value in `value`; the length
// that the driver reports is not looked at. Inline, as the reads of a
// detection make most of its requests.
inline bool GetDriverU32(const DriverChannel& channel, const char* resource, AttributeNameInput attribute, U32& value,
                         WhenRefused whenRefused = WhenRefused::Fails) {
    U32 answer = 0;
    U32 length = 0;
    if (driver_requests_detail::Send(channel, resource, ControlRequest::RequestGetU32, attribute.bytes, attribute.size,
                                     &answer, sizeof answer, &length, whenRefused) == 0)
        return false;
    value = answer;
    return true;
}

// RequestGetText: true when answered. An answer that fills all 64 bytes
// without a terminator is cut to 63 characters.
inline bool GetDriverText(const DriverChannel& channel, const char* resource, AttributeNameInput attribute,
                          char (&text)[SK_SERIAL_TEXT_SIZE], WhenRefused whenRefused = WhenRefused::Fails) {
    U32 length = 0;
    const bool answered = driver_requests_detail::Send(channel, resource, ControlRequest::RequestGetText,
                                                       attribute.bytes, attribute.size, text, SK_SERIAL_TEXT_SIZE, &length,
                                                       whenRefused) != 0;
    text[SK_SERIAL_TEXT_SIZE - 1] = '\0';
    return answered;
}

namespace driver_requests_detail {

// Sends a set record as SkEncodeSetRecord writes it; true when the driver
// took the value.
inline bool SendSetRecord(const DriverChannel& channel, const char* resource, const char* name, std::size_t length,
                          U32 value) {
    std::uint8_t record[SK_SERIAL_SET_RECORD_SIZE];
    SkEncodeSetRecord(record, name, length, value);
    return Send(channel, resource, ControlRequest::RequestSetU32, record, SK_SERIAL_SET_RECORD_SIZE, nullptr, 0,
                nullptr, WhenRefused::Fails) != 0;
}

}  // namespace driver_requests_detail

// RequestSetU32 for one attribute: true when the driver took the value. A
// name longer than 63 characters is cut there. Inline, so that a name
// written in the code is copied as the compiler already knows it.
inline bool SetDriverU32(const DriverChannel& channel, const char* resource, std::string_view attribute, U32 value) {
    return driver_requests_detail::SendSetRecord(channel, resource, attribute.data(), attribute.size(), value);
}

// The same with the name as a 64-byte field, zero-padded, made when the
// module is compiled: its first 63 bytes are the record's name field as it
// stands, and the record ends that field with a terminator of its own.
inline bool SetDriverU32(const DriverChannel& channel, const char* resource, const AttributeNameField& name,
                         U32 value) {
    return driver_requests_detail::SendSetRecord(channel, resource, name, SK_SERIAL_NAME_MAX_LENGTH, value);
}
