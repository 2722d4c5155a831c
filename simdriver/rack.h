// The described hardware: which COM ports exist, what each port answers,
// and the driver faults to play. Read from a JSON rack description.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "serialkiv/serial_driver.h"

namespace simserial {

inline constexpr unsigned kComNumbers = SK_SERIAL_HIGHEST_COM_NUMBER;

struct AttributeValue {
    enum class Kind { Number, Text, Silent };  // Silent: the port does not answer it
    Kind kind = Kind::Silent;
    std::uint32_t number = 0;
    std::string text;
};

// Everything one port answers, board attributes and its own merged.
using PortAttributes = std::map<std::string, AttributeValue>;

struct DriverFaults {
    std::uint32_t listPortsLength = SK_SERIAL_PRESENCE_MAP_SIZE;  // the length reported for the presence map
    bool listPortsFails = false;
    bool reportsLength = true;             // whether attribute reads write the length
    std::set<std::uint32_t> failRequests;  // request numbers, from 1, that fail
};

struct Rack {
    std::array<std::optional<PortAttributes>, kComNumbers + 1> ports;  // by COM number; 0 unused
    DriverFaults faults;
};

// A description that cannot be used; the message names the source, the
// place in it and what is wrong.
class RackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Rack ParseRack(const std::string& text, const std::string& sourceName);
Rack ReadRackFile(const std::string& path);

}  // namespace simserial
