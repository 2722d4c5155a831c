// Reading a table of driver attributes, each with a default for when the
// driver does not answer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "driver/driver_requests.h"

// One U32 attribute: the driver's answer, or the default when it refuses.
// Inline, so that reads of a table known when the module is compiled are
// made with their names, places and defaults as constants.
inline void ReadU32Attribute(const DriverChannel& channel, const char* resource, const AttributeNameField& name,
                             U32& destination, U32 defaultValue) {
    U32 value = 0;
    const bool answered = GetDriverU32(channel, resource, NameField(name), value, WhenRefused::DefaultUsed);
    destination = answered ? value : defaultValue;
}

// One text attribute into a field of SK_SERIAL_TEXT_SIZE bytes: the driver
// writes into the field itself, zeroed first, so that an answer without a
// terminator ends where the driver stopped writing (and at the field's
// 63rd character at the latest); when it refuses, the field holds the
// default, cut to 63 characters. A default written in the code is copied
// as the compiler knows it.
inline void ReadTextAttribute(const DriverChannel& channel, const char* resource, const AttributeNameField& name,
                              char (&destination)[SK_SERIAL_TEXT_SIZE], std::string_view defaultValue) {
    std::memset(destination, 0, SK_SERIAL_TEXT_SIZE);
    if (GetDriverText(channel, resource, NameField(name), destination, WhenRefused::DefaultUsed)) return;
    const std::size_t length = defaultValue.size() < SK_SERIAL_TEXT_SIZE ? defaultValue.size() : SK_SERIAL_TEXT_SIZE - 1;
    std::memcpy(destination, defaultValue.data(), length);
    destination[length] = '\0';
}

// One attribute of a table read: the 64-byte name field is the request
// input. Names are fields of their own, filled once (most of them when the
// module is compiled), so that a read copies no name.
struct U32AttributeBinding {
    const AttributeNameField* name;
    U32* destination;
    U32 defaultValue;
};

struct TextAttributeBinding {
    const AttributeNameField* name;
    char* destination;  // a field of SK_SERIAL_TEXT_SIZE bytes
    const char* defaultValue;
};

// Reads every U32 binding, then every text binding, as the two functions
// above read one. A text that fills all 64 bytes without a terminator is
// cut to 63 characters.
void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount);
