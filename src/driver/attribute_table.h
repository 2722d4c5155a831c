// Reading a table of driver attributes, each with a default for when the
// driver does not answer.
#pragma once

#include <cstddef>

#include "driver/driver_requests.h"

// One attribute of a table read: the 64-byte name field is the request input.
struct U32AttributeBinding {
    char name[kAttributeNameSize];
    U32* destination;
    U32 defaultValue;
};

struct TextAttributeBinding {
    char name[kAttributeNameSize];
    char* destination;  // a field of kDriverTextSize bytes
    const char* defaultValue;
};

// Reads every U32 binding, then every text binding; a binding whose request
// fails gets its default. A text that fills all 64 bytes without a
// terminator is cut to 63 characters.
void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount);
