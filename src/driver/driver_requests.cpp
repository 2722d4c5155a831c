#include "driver/driver_requests.h"

#include "diagnostics/diagnostic_notes.h"

namespace {

// A read names its attribute in its whole input; a set record carries the
// name with its terminator and the value after it.
diagnostics::DriverRequestSite SiteOf(ControlRequest request, const char* resource, const void* in, U32 inSize,
                                      WhenRefused whenRefused) {
    diagnostics::DriverRequestSite site{ControlRequestName(request), resource,
                                        static_cast<const char*>(in), inSize, false, 0,
                                        whenRefused == WhenRefused::DefaultUsed};
    if (SkSetRecord record; request == ControlRequest::RequestSetU32 && SkDecodeSetRecord(in, inSize, &record)) {
        site.size = SK_SERIAL_NAME_MAX_LENGTH;
        site.carriesValue = true;
        site.value = record.value;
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
    if (driver_requests_detail::Send(channel, nullptr, ControlRequest::RequestListPorts, nullptr, 0, presence,
                                     SK_SERIAL_PRESENCE_MAP_SIZE, &length, WhenRefused::Fails) == 0)
        return false;
    if (length == SK_SERIAL_PRESENCE_MAP_SIZE) return true;
    diagnostics::Failure("driver request ListPorts answered a presence map of length", length, status::Fail);
    return false;
}
