#include "call_counts.h"

std::uint64_t Total(const StoreCallCounts& counts) {
    std::uint64_t total = 0;
    for (const auto& [method, count] : counts) total += count;
    return total;
}

std::uint64_t Total(const DriverCallCounts& counts) {
    std::uint64_t total = 0;
    for (const auto& [call, count] : counts) {
        if (call != DriverCall::LibraryLoad) total += count;
    }
    return total;
}

DriverCall DriverCallOf(U32 code) {
    return SkSerialRequestName(code) != nullptr ? static_cast<DriverCall>(code) : DriverCall::OtherRequest;
}

const char* DriverCallName(DriverCall call) {
    switch (call) {
    case DriverCall::OtherRequest: return "other requests";
    case DriverCall::LibraryLoad: return "library loads";
    default: return SkSerialRequestName(static_cast<U32>(call));
    }
}
