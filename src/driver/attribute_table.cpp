#include "driver/attribute_table.h"

#include <cstring>

namespace {

// Copies a text of at most kDriverTextSize - 1 characters and its terminator
// into a field of kDriverTextSize bytes.
void CopyDriverText(char* destination, const char* source) {
    const std::size_t length = strnlen(source, kDriverTextSize - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

}  // namespace

void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount) {
    if (u32Bindings != nullptr) {
        for (std::size_t i = 0; i < u32Count; ++i) {
            const U32AttributeBinding& binding = u32Bindings[i];
            U32 value = 0;
            const bool answered =
                GetDriverU32(channel, resource, NameField(*binding.name), value, WhenRefused::DefaultUsed);
            *binding.destination = answered ? value : binding.defaultValue;
        }
    }
    if (textBindings != nullptr) {
        for (std::size_t i = 0; i < textCount; ++i) {
            const TextAttributeBinding& binding = textBindings[i];
            char text[kDriverTextSize] = {};
            const bool answered =
                GetDriverText(channel, resource, NameField(*binding.name), text, WhenRefused::DefaultUsed);
            CopyDriverText(binding.destination, answered ? text : binding.defaultValue);
        }
    }
}
