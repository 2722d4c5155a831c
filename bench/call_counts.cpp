/*
 * Sums call counts and maps driver request codes to their kinds and names, with both the kinds and
 * the names generated from the SK_SERIAL_REQUESTS list.
 */
#include "call_counts.h"

std::uint64_t Total(const StoreCallCounts& counts) {
    std::uint64_t total = 0;
    for (const auto& [method, count] : counts) total += count;
    return total;
}

std::uint64_t Total(const DriverCallCounts& counts) {
    std::uint64_t total = 0;
    for (const auto& [call, count] : counts) {
        // Loading the library is not a request to the driver, so it stays out of the sum.
        if (call != DriverCall::LibraryLoad) total += count;
    }
    return total;
}

DriverCall DriverCallOf(U32 code) {
    ControlRequest request{};
    return KnownControlRequest(code, request) ? static_cast<DriverCall>(request) : DriverCall::OtherRequest;
}

const char* DriverCallName(DriverCall call) {
    switch (call) {
#define SK_DRIVER_CALL_NAME(code_, cpp_, name_) \
    case DriverCall::cpp_: return name_;
        SK_SERIAL_REQUESTS(SK_DRIVER_CALL_NAME)
#undef SK_DRIVER_CALL_NAME
    case DriverCall::OtherRequest: return "other requests";
    case DriverCall::LibraryLoad: return "library loads";
    }
    return "";
}
