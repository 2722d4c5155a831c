// A serial driver whose answers come from fuzz input: whether each request
// succeeds, the presence map and the length reported for it, U32 values
// (often from a handful, so that "UniqueId"s collide) and text bytes (cut
// short, all 64 bytes without a terminator, any byte values). The module
// reaches it through its real channel: the driver library at the fixed
// path forwards every request to the simulated driver, which hands it here.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "serialkiv/abi_types.h"

namespace fuzzing {

// One request and what the driver answered.
struct DriverExchange {
    bool hasResource = false;
    std::string resource;
    U32 code = 0;
    std::string attribute;  // the name at the start of the input; empty when there is none
    bool succeeded = false;
    U32 value = 0;                     // RequestGetU32's answer, RequestSetU32's value
    std::string text;                  // RequestGetText: the bytes written, up to 64, terminator included when written
    std::vector<std::uint8_t> map;     // RequestListPorts: the 256 bytes
    bool wroteLength = false;
    U32 reportedLength = 0;
};

// Attached while it lives: every request is answered from `data`, and an
// input that runs out answers as a plain, well-behaved driver would.
class FuzzDriver {
public:
    explicit FuzzDriver(FuzzedDataProvider& data);
    ~FuzzDriver();
    FuzzDriver(const FuzzDriver&) = delete;
    FuzzDriver& operator=(const FuzzDriver&) = delete;

    const std::vector<DriverExchange>& Exchanges() const { return exchanges_; }

private:
    static std::int32_t Answer(void* context, const char* resource, std::uint32_t code, const void* in,
                               std::uint32_t inSize, void* out, std::uint32_t outSize, std::uint32_t* outLength);
    void ListPorts(DriverExchange& exchange, void* out, U32 outSize);
    void GetU32(DriverExchange& exchange, void* out, U32 outSize);
    void GetText(DriverExchange& exchange, void* out, U32 outSize);
    void ReportLength(DriverExchange& exchange, U32* outLength, U32 written);

    FuzzedDataProvider& data_;
    std::vector<DriverExchange> exchanges_;
};

}  // namespace fuzzing
