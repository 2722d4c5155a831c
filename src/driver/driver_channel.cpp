#include "driver_channel.h"

#include <cstring>

#include "diagnostics/diagnostic_notes.h"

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

const char* RequestName(ControlRequest request) {
    switch (request) {
    case ControlRequest::RequestListPorts: return "ListPorts";
    case ControlRequest::RequestGetU32: return "GetU32";
    case ControlRequest::RequestGetText: return "GetText";
    case ControlRequest::RequestSetU32: return "SetU32";
    }
    return "unknown";
}

// The attribute that a request names: the input of a read; the name field
// of a set record, followed by its value.
void NoteRequest(const char* resource, ControlRequest request, const void* input, U32 inputSize,
                 std::int32_t result, WhenRefused whenRefused) {
    diagnostics::DriverRequestSite site{RequestName(request), resource, nullptr, 0, false, 0,
                                        whenRefused == WhenRefused::DefaultUsed};
    if (request != ControlRequest::RequestListPorts && input != nullptr) {
        site.attribute = static_cast<const char*>(input);
        site.size = inputSize < kAttributeNameSize ? inputSize : kAttributeNameSize;
    }
    if (request == ControlRequest::RequestSetU32 && input != nullptr && inputSize >= kSetU32RecordSize) {
        const auto* bytes = static_cast<const unsigned char*>(input);
        site.carriesValue = true;
        for (int i = 0; i < 4; ++i) site.value |= static_cast<U32>(bytes[kAttributeNameSize + i]) << (8 * i);
    }
    diagnostics::DriverRequestSent(site, result);
}

}  // namespace

std::int32_t SendControlRequest(const DriverChannel& channel, const char* resource, ControlRequest request,
                                const void* input, U32 inputSize, void* output, U32 outputSize, U32* length,
                                WhenRefused whenRefused) {
    const std::int32_t result =
        channel.entry(resource, static_cast<U32>(request), input, inputSize, output, outputSize, length);
    if (diagnostics::AnyOperationDiagnosed()) NoteRequest(resource, request, input, inputSize, result, whenRefused);
    return result;
}

HRESULT OpenDriverChannel(DriverChannel& channel) {
    channel = DriverChannel{};
    HMODULE library = LoadLibraryA(kSerialDriverPath);
    if (library == nullptr) {
        diagnostics::Failure("driver library not loaded", status::Fail);
        return status::Fail;
    }
    VySerialExpertControlRequestFn entry = EntryFrom(GetProcAddress(library, kSerialDriverEntryName));
    if (entry == nullptr) {
        diagnostics::Failure("driver library without the entry VySerialExpertControlRequest", status::Fail);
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
    return SendControlRequest(channel, resource, ControlRequest::RequestSetU32, record.bytes, kSetU32RecordSize,
                              nullptr, 0, nullptr, WhenRefused::Fails);
}

void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount) {
    if (u32Bindings != nullptr) {
        for (std::size_t i = 0; i < u32Count; ++i) {
            const U32AttributeBinding& binding = u32Bindings[i];
            U32 value = 0;
            U32 length = 0;
            const bool answered = SendControlRequest(channel, resource, ControlRequest::RequestGetU32, binding.name,
                                                     kAttributeNameSize, &value, sizeof value, &length,
                                                     WhenRefused::DefaultUsed) != 0;
            *binding.destination = answered ? value : binding.defaultValue;
        }
    }
    if (textBindings != nullptr) {
        for (std::size_t i = 0; i < textCount; ++i) {
            const TextAttributeBinding& binding = textBindings[i];
            char text[kDriverTextSize] = {};
            U32 length = 0;
            const bool answered = SendControlRequest(channel, resource, ControlRequest::RequestGetText, binding.name,
                                                     kAttributeNameSize, text, kDriverTextSize, &length,
                                                     WhenRefused::DefaultUsed) != 0;
            CopyDriverText(binding.destination, answered ? text : binding.defaultValue);
        }
    }
}
