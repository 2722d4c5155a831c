// One control request sent to the serial driver and what it answered, as
// the trace shows it: the driver's own log supplies them for the module's
// requests, a capture for its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "serialkiv/serial_driver.h"
#include "trace_entry.h"

struct DriverExchange {
    std::optional<std::string> resource;  // none for a null resource name
    std::uint32_t code = 0;
    std::string attribute;                // the name at the start of the input
    std::optional<std::uint32_t> setValue;  // the value of a set request
    bool succeeded = false;
    std::vector<std::uint8_t> output;     // the output buffer after the request
    std::optional<std::uint32_t> length;  // the reported length; none without a length address
};

// The text at the start of an output buffer: up to its terminator, or all
// of it when it has none.
std::string DriverText(const std::vector<std::uint8_t>& output);
bool HasTerminator(const std::vector<std::uint8_t>& output);

// The trace entry of request `number` (from 1): the request, and the value
// that the driver answered when it succeeded.
TraceEntry DescribeExchange(std::size_t number, const DriverExchange& exchange);
