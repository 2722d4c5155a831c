#include "driver/driver_requests.h"

#include <cstring>

#include "diagnostics/diagnostic_notes.h"

namespace {

const char* RequestName(ControlRequest request) {
    switch (request) {
    case ControlRequest::RequestListPorts: return "ListPorts";
    case ControlRequest::RequestGetU32: return "GetU32";
    case ControlRequest::RequestGetText: return "GetText";
    case ControlRequest::RequestSetU32: return "SetU32";
    }
    return "unknown";
}

// What diagnostics say of a request: the attribute that it names (a read's
// input, a set record's name field) and the value that a set sends.
struct Described {
    const char* attribute = nullptr;
    U32 size = 0;
    bool carriesValue = false;
    U32 value = 0;
};

// Sends the request through the entry and tells diagnostics about it.
std::int32_t Send(const DriverChannel& channel, const char* resource, ControlRequest request, const void* in,
                  U32 inSize, void* out, U32 outSize, U32* outLength, const Described& described,
                  WhenRefused whenRefused) {
    const std::int32_t result =
        channel.Send(resource, static_cast<U32>(request), in, inSize, out, outSize, outLength);
    if (diagnostics::AnyOperationDiagnosed()) {
        diagnostics::DriverRequestSent({RequestName(request), resource, described.attribute, described.size,
                                        described.carriesValue, described.value,
                                        whenRefused == WhenRefused::DefaultUsed},
                                       result);
    }
    return result;
}

Described Reading(AttributeNameInput attribute) { return {attribute.bytes, attribute.size, false, 0}; }

}  // namespace

AttributeNameInput BareName(const char* attribute) {
    return {attribute, static_cast<U32>(std::strlen(attribute) + 1)};
}

AttributeNameInput NameField(const char (&field)[kAttributeNameSize]) { return {field, kAttributeNameSize}; }

bool ListDriverPorts(const DriverChannel& channel, PresenceMap& presence) {
    U32 length = 0;
    if (Send(channel, nullptr, ControlRequest::RequestListPorts, nullptr, 0, presence, kPresenceMapSize, &length, {},
             WhenRefused::Fails) == 0)
        return false;
    if (length == kPresenceMapSize) return true;
    diagnostics::Failure("driver request ListPorts answered a presence map of length", length, status::Fail);
    return false;
}

bool GetDriverU32(const DriverChannel& channel, const char* resource, AttributeNameInput attribute, U32& value,
                  WhenRefused whenRefused) {
    U32 answer = 0;
    U32 length = 0;
    if (Send(channel, resource, ControlRequest::RequestGetU32, attribute.bytes, attribute.size, &answer, sizeof answer,
             &length, Reading(attribute), whenRefused) == 0)
        return false;
    value = answer;
    return true;
}

bool GetDriverText(const DriverChannel& channel, const char* resource, AttributeNameInput attribute,
                   char (&text)[kDriverTextSize], WhenRefused whenRefused) {
    U32 length = 0;
    const bool answered = Send(channel, resource, ControlRequest::RequestGetText, attribute.bytes, attribute.size, text,
                               kDriverTextSize, &length, Reading(attribute), whenRefused) != 0;
    text[kDriverTextSize - 1] = '\0';
    return answered;
}

std::int32_t SetDriverU32(const DriverChannel& channel, const char* resource, const char* attribute, U32 value) {
    SetU32Record record{};
    std::memcpy(record.bytes, attribute, strnlen(attribute, kAttributeNameSize - 1));
    for (int i = 0; i < 4; ++i) record.bytes[kAttributeNameSize + i] = static_cast<unsigned char>(value >> (8 * i));
    return Send(channel, resource, ControlRequest::RequestSetU32, record.bytes, kSetU32RecordSize, nullptr, 0, nullptr,
                {attribute, kAttributeNameSize - 1, true, value}, WhenRefused::Fails);
}
