// The described hardware as the simulated driver answers it: what each COM
// port answers, board attributes and its own merged, and the driver faults
// to play.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "rack_codec.h"

namespace simserial {

inline constexpr unsigned kComNumbers = SK_SERIAL_HIGHEST_COM_NUMBER;

// Everything one port answers, board attributes and its own merged.
using PortAttributes = std::map<std::string, AttributeValue>;

struct Rack {
    std::array<std::optional<PortAttributes>, kComNumbers + 1> ports;  // by COM number; 0 unused
    DriverFaults faults;
};

Rack RackOf(const RackDescription& description);
Rack ParseRack(const std::string& text, const std::string& sourceName);
Rack ReadRackFile(const std::string& path);

}  // namespace simserial
