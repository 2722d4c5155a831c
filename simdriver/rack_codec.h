// The rack description format, read and written in one place: which ports
// exist, on which boards, what each attribute answers, and the driver
// faults to play. Whatever is written here reads back to the same
// description, and writing that again gives the same text.
//
// An attribute is a U32 (a JSON number, a negative one standing for the U32
// of the same bits), a text (a JSON string, or {"bytes": HEX} for one that
// is not UTF-8), or null: the port does not answer it.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "serialkiv/serial_driver.h"

namespace simserial {

struct AttributeValue {
    enum class Kind { Number, Text, Silent };  // Silent: the port does not answer it
    Kind kind = Kind::Silent;
    std::uint32_t number = 0;
    std::string text;

    bool operator==(const AttributeValue&) const = default;
};

// Attributes by name, in the order the description gives them.
using AttributeList = std::vector<std::pair<std::string, AttributeValue>>;

struct PortDescription {
    unsigned com = 0;
    AttributeList attributes;

    bool operator==(const PortDescription&) const = default;
};

// A board's attributes are those of each of its ports that does not give
// its own.
struct BoardDescription {
    AttributeList attributes;
    std::vector<PortDescription> ports;

    bool operator==(const BoardDescription&) const = default;
};

struct DriverFaults {
    std::uint32_t listPortsLength = SK_SERIAL_PRESENCE_MAP_SIZE;  // the length reported for the presence map
    bool listPortsFails = false;
    bool reportsLength = true;             // whether attribute reads write the length
    std::set<std::uint32_t> failRequests;  // request numbers, from 1, that fail

    bool operator==(const DriverFaults&) const = default;
};

struct RackDescription {
    std::vector<PortDescription> builtInPorts;  // on no board; "KIV_Name" answers "Built-In" unless they say otherwise
    std::vector<BoardDescription> boards;
    DriverFaults faults;

    bool operator==(const RackDescription&) const = default;
};

// A description that cannot be used; the message names the source, the
// place in it and what is wrong.
class RackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

RackDescription ReadRackDescription(const std::string& text, const std::string& sourceName);

// The description as JSON: the built-in ports, the boards, and the driver's
// faults where it has any. A port without attributes of its own is given
// by its COM number alone.
nlohmann::ordered_json RackJson(const RackDescription& rack);
// The same as a file holds it.
std::string RackText(const RackDescription& rack);

// A text as the description gives it: a string where it is UTF-8,
// {"bytes": HEX} where it is not.
nlohmann::ordered_json TextJson(const std::string& bytes);

}  // namespace simserial
