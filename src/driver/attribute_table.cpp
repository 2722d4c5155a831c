#include "driver/attribute_table.h"

void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount) {
    if (u32Bindings != nullptr) {
        for (std::size_t i = 0; i < u32Count; ++i) {
            const U32AttributeBinding& binding = u32Bindings[i];
            ReadU32Attribute(channel, resource, *binding.name, *binding.destination, binding.defaultValue);
        }
    }
    if (textBindings != nullptr) {
        for (std::size_t i = 0; i < textCount; ++i) {
            const TextAttributeBinding& binding = textBindings[i];
            // The binding promises a field of SK_SERIAL_TEXT_SIZE bytes.
            auto& field = *reinterpret_cast<char (*)[SK_SERIAL_TEXT_SIZE]>(binding.destination);
            ReadTextAttribute(channel, resource, *binding.name, field, binding.defaultValue);
        }
    }
}
