#include "driver/driver_requests.h"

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

}  // namespace

std::int32_t driver_requests_detail::SendNoted(const DriverChannel& channel, const char* resource,
                                               ControlRequest request, const void* in, U32 inSize, void* out,
                                               U32 outSize, U32* outLength, Described described,
                                               WhenRefused whenRefused) {
    const std::int32_t result = channel.Send(resource, static_cast<U32>(request), in, inSize, out, outSize, outLength);
    diagnostics::DriverRequestSent({RequestName(request), resource, described.attribute, described.size,
                                    described.carriesValue, described.value, whenRefused == WhenRefused::DefaultUsed},
                                   result);
    return result;
}

bool ListDriverPorts(const DriverChannel& channel, PresenceMap& presence) {
    U32 length = 0;
    if (driver_requests_detail::Send(channel, nullptr, ControlRequest::RequestListPorts, nullptr, 0, presence,
                                     kPresenceMapSize, &length, {}, WhenRefused::Fails) == 0)
        return false;
    if (length == kPresenceMapSize) return true;
    diagnostics::Failure("driver request ListPorts answered a presence map of length", length, status::Fail);
    return false;
}
