// The four control requests, each sent by one function that builds its
// buffers the way the driver expects them. Nothing else calls the entry.
#pragma once

#include <cstdint>

#include "driver/driver_channel.h"

enum class ControlRequest : U32 {
    RequestListPorts = 1,
    RequestGetU32 = 2,
    RequestGetText = 3,
    RequestSetU32 = 4,
};

inline constexpr U32 kAttributeNameSize = 64;
inline constexpr U32 kDriverTextSize = 64;
inline constexpr U32 kPresenceMapSize = 256;

// Byte k-1 nonzero: COM k exists.
using PresenceMap = unsigned char[kPresenceMapSize];

// The attribute name input of a read request, in one of its two forms.
struct AttributeNameInput {
    const char* bytes;
    U32 size;
};

// A name asked for on its own: the name and its terminator.
AttributeNameInput BareName(const char* attribute);
// A name from an attribute table: its whole 64-byte field, zero-padded.
AttributeNameInput NameField(const char (&field)[kAttributeNameSize]);

// What the operation does when the driver refuses a read, for the line that
// diagnostics write about it.
enum class WhenRefused : bool { Fails, DefaultUsed };

// RequestListPorts: true when the driver answered with a map of exactly
// kPresenceMapSize bytes.
bool ListDriverPorts(const DriverChannel& channel, PresenceMap& presence);

// RequestGetU32: true when answered, with the value in `value`; the length
// that the driver reports is not looked at.
bool GetDriverU32(const DriverChannel& channel, const char* resource, AttributeNameInput attribute, U32& value,
                  WhenRefused whenRefused = WhenRefused::Fails);

// RequestGetText: true when answered. An answer that fills all 64 bytes
// without a terminator is cut to 63 characters.
bool GetDriverText(const DriverChannel& channel, const char* resource, AttributeNameInput attribute,
                   char (&text)[kDriverTextSize], WhenRefused whenRefused = WhenRefused::Fails);

// The input of RequestSetU32: the attribute name with its terminator at 0,
// the value little-endian at 64.
struct SetU32Record {
    unsigned char bytes[68];
};
inline constexpr U32 kSetU32RecordSize = sizeof(SetU32Record);
static_assert(kSetU32RecordSize == 68, "a set record is 68 bytes");

// RequestSetU32 for one attribute; the entry's result (nonzero for
// success).
std::int32_t SetDriverU32(const DriverChannel& channel, const char* resource, const char* attribute, U32 value);
