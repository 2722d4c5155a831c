#include "driver_channel.h"

#include <cstring>

namespace {

VySerialExpertControlRequestFn EntryFrom(FARPROC proc) {
    return reinterpret_cast<VySerialExpertControlRequestFn>(reinterpret_cast<void (*)()>(proc));
}

// Copies a text of at most kDriverTextSize - 1 characters and its terminator
// into a field of kDriverTextSize bytes.
void CopyDriverText(char* destination, const char* source) {
    const std::size_t length = strnlen(source, kDriverTextSize - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

}  // namespace

HRESULT OpenDriverChannel(DriverChannel& channel) {
    channel = DriverChannel{};
    HMODULE library = LoadLibraryA(kSerialDriverPath);
    if (library == nullptr) return status::Fail;
    VySerialExpertControlRequestFn entry = EntryFrom(GetProcAddress(library, kSerialDriverEntryName));
    if (entry == nullptr) {
        FreeLibrary(library);
        return status::Fail;
    }
    channel.library = library;
    channel.entry = entry;
    return status::Ok;
}

void CloseDriverChannel(DriverChannel& channel) {
    if (channel.library != nullptr) FreeLibrary(channel.library);
    channel = DriverChannel{};
}

std::int32_t SetDriverU32(const DriverChannel& channel, const char* resource, const char* attribute, U32 value) {
    SetU32Record record{};
    std::memcpy(record.bytes, attribute, strnlen(attribute, kAttributeNameSize - 1));
    for (int i = 0; i < 4; ++i) record.bytes[kAttributeNameSize + i] = static_cast<unsigned char>(value >> (8 * i));
    return channel.entry(resource, static_cast<U32>(ControlRequest::RequestSetU32), record.bytes, kSetU32RecordSize,
                         nullptr, 0, nullptr);
}

void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount) {
    if (u32Bindings != nullptr) {
        for (std::size_t i = 0; i < u32Count; ++i) {
            const U32AttributeBinding& binding = u32Bindings[i];
            U32 value = 0;
            U32 length = 0;
            const bool answered = channel.entry(resource, static_cast<U32>(ControlRequest::RequestGetU32), binding.name,
                                                kAttributeNameSize, &value, sizeof value, &length) != 0;
            *binding.destination = answered ? value : binding.defaultValue;
        }
    }
    if (textBindings != nullptr) {
        for (std::size_t i = 0; i < textCount; ++i) {
            const TextAttributeBinding& binding = textBindings[i];
            char text[kDriverTextSize] = {};
            U32 length = 0;
            const bool answered = channel.entry(resource, static_cast<U32>(ControlRequest::RequestGetText), binding.name,
                                                kAttributeNameSize, text, kDriverTextSize, &length) != 0;
            CopyDriverText(binding.destination, answered ? text : binding.defaultValue);
        }
    }
}
