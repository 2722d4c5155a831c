/*
 * Holds the port listing and the diagnosed way of sending a request. A diagnosed request goes
 * through the channel like any other, then its input is read back to describe it to diagnostics
 * together with the result.
 */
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

// A read names its attribute in its whole input; a set record carries the
// name with its terminator (at most 63 characters) and the value
// little-endian after it.
diagnostics::DriverRequestSite SiteOf(ControlRequest request, const char* resource, const void* in, U32 inSize,
                                      WhenRefused whenRefused) {
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    // By default the whole input counts as the attribute's name; for the port listing that is a
    // null pointer with size 0.
    diagnostics::DriverRequestSite site{RequestName(request), resource, static_cast<const char*>(in), inSize, false, 0,
                                        whenRefused == WhenRefused::DefaultUsed};
    // The size test keeps the read of the value inside the input. The name is then bounded at one
    // byte less than its field, and value bytes 01 02 00 00 are reported as 513.
    if (request == ControlRequest::RequestSetU32 && inSize == SK_SERIAL_SET_RECORD_SIZE) {
        site.size = SK_SERIAL_NAME_FIELD_SIZE - 1;
        site.carriesValue = true;
        site.value = SkGetLittleEndianU32(bytes + SK_SERIAL_SET_RECORD_VALUE_OFFSET);
    }
    return site;
}

}  // namespace

std::int32_t driver_requests_detail::SendNoted(const DriverChannel& channel, const char* resource,
                                               ControlRequest request, const void* in, U32 inSize, void* out,
                                               U32 outSize, U32* outLength, WhenRefused whenRefused) {
    // The request goes first because the note needs its result; the input must therefore still be
    // intact after the call.
    const std::int32_t result = channel.Send(resource, static_cast<U32>(request), in, inSize, out, outSize, outLength);
    diagnostics::DriverRequestSent(SiteOf(request, resource, in, inSize, whenRefused), result);
    return result;
}

bool ListDriverPorts(const DriverChannel& channel, PresenceMap& presence) {
    U32 length = 0;
    // The listing concerns no single port, so it carries neither resource nor input. A result of 0
    // means refused.
    if (driver_requests_detail::Send(channel, nullptr, ControlRequest::RequestListPorts, nullptr, 0, presence,
                                     kPresenceMapSize, &length, WhenRefused::Fails) == 0)
        return false;
    // An answer of another length fails even though the driver accepted the request, so callers
    // must not use the map after false.
    if (length == kPresenceMapSize) return true;
    diagnostics::Failure("driver request ListPorts answered a presence map of length", length, status::Fail);
    return false;
}
