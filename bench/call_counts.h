// Calls that one benchmarked operation makes on the store and the driver,
// as counts by kind: what the operation is required to make, or what it
// made.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "serialkiv/serial_driver.h"
#include "store_hooks.h"

// Store calls by method (calls that return a status: AddRef and Release are
// checked for balance, not counted).
using StoreCallCounts = std::map<memstore::StoreMethod, std::uint64_t>;

// One step of the operation, with the store calls it makes.
struct StoreStep {
    std::string name;
    StoreCallCounts calls;
};

// Driver requests by their codes, requests of any other code, and the loads
// of the driver library.
enum class DriverCall : U32 {
#define SK_DRIVER_CALL_OF_REQUEST(code_, cpp_, name_) cpp_ = code_,
    SK_SERIAL_REQUESTS(SK_DRIVER_CALL_OF_REQUEST)
#undef SK_DRIVER_CALL_OF_REQUEST
    OtherRequest,
    LibraryLoad,
};
// The kind of a request the driver was sent.
DriverCall DriverCallOf(U32 code);
using DriverCallCounts = std::map<DriverCall, std::uint64_t>;

// Besides the calls: AddRef and Release on the store's interfaces, and
// the store texts given back with cwzFree.
struct CallCounts {
    std::vector<StoreStep> storeSteps;
    DriverCallCounts driver;
    std::uint64_t referenceCalls = 0;
    std::uint64_t textFrees = 0;
};

std::uint64_t Total(const StoreCallCounts& counts);
std::uint64_t Total(const DriverCallCounts& counts);
const char* DriverCallName(DriverCall call);
