/*
 * Adds up the calls of an operation by kind and gives the driver's kinds their names in the
 * report.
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
        // Loading the library is not a request to the driver, so it stays out of the total;
        // MeasureFacts reports it under "driver_loads".
        if (call != DriverCall::LibraryLoad) total += count;
    }
    return total;
}

const char* DriverCallName(DriverCall call) {
    switch (call) {
    case DriverCall::ListPorts: return "ListPorts";
    case DriverCall::GetU32: return "GetU32";
    case DriverCall::GetText: return "GetText";
    case DriverCall::SetU32: return "SetU32";
    case DriverCall::OtherRequest: return "other requests";
    case DriverCall::LibraryLoad: return "library loads";
    }
    return "?";
}
