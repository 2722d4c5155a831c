// Reading a table of driver attributes, each with a default for when the
// driver does not answer.
#pragma once

#include <cstddef>

#include "driver/driver_requests.h"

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
    char* destination;  // a field of kDriverTextSize bytes
    const char* defaultValue;
};

// Reads every U32 binding, then every text binding; a binding whose request
// fails gets its default. A text that fills all 64 bytes without a
// terminator is cut to 63 characters.
void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount);
