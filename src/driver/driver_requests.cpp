#include "driver/driver_requests.h"

#include <cstring>

namespace {

constexpr U32 Code(ControlRequest request) { return static_cast<U32>(request); }

}  // namespace

bool ListDriverPorts(const DriverChannel& channel, PresenceMap& presence) {
    U32 length = 0;
    return channel.Send(nullptr, Code(ControlRequest::RequestListPorts), nullptr, 0, presence, kPresenceMapSize,
                        &length) != 0 &&
           length == kPresenceMapSize;
}

bool GetDriverU32(const DriverChannel& channel, const char* resource, AttributeNameInput attribute, U32& value) {
    U32 answer = 0;
    U32 length = 0;
    if (channel.Send(resource, Code(ControlRequest::RequestGetU32), attribute.bytes, attribute.size, &answer,
                     sizeof answer, &length) == 0)
        return false;
    value = answer;
    return true;
}

bool GetDriverText(const DriverChannel& channel, const char* resource, AttributeNameInput attribute,
                   char (&text)[kDriverTextSize]) {
    U32 length = 0;
    const bool answered = channel.Send(resource, Code(ControlRequest::RequestGetText), attribute.bytes,
                                       attribute.size, text, kDriverTextSize, &length) != 0;
    text[kDriverTextSize - 1] = '\0';
    return answered;
}

std::int32_t SetDriverU32(const DriverChannel& channel, const char* resource, const char* attribute, U32 value) {
    SetU32Record record{};
    std::memcpy(record.bytes, attribute, strnlen(attribute, kAttributeNameSize - 1));
    for (int i = 0; i < 4; ++i) record.bytes[kAttributeNameSize + i] = static_cast<unsigned char>(value >> (8 * i));
    return channel.Send(resource, Code(ControlRequest::RequestSetU32), record.bytes, kSetU32RecordSize, nullptr, 0,
                        nullptr);
}
