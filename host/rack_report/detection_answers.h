// What the driver answered a detection, port by port and attribute by
// attribute, from the simulated driver's log of it. A read that failed is
// refused (the rack gives the attribute as null: the port refuses it),
// not reported (the rack does not describe it), order-dependent (the rack
// fails that request by its number, so that the same read asked at
// another point of the detection would have been answered), or not asked:
// the rack is a capture, which gives every read its driver did not answer
// as null, whether the port refused it or the driver knows no such
// attribute. There a null that no other port of the same board (or no
// other port on no board) answers stands for an attribute the driver does
// not know for that hardware; one that another port answers is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver_exchange.h"
#include "rack.h"
#include "rack_codec.h"

struct AttributeAnswer {
    enum class Kind { Number, Text, Refused, NotReported, OrderDependent, NotAsked };
    Kind kind = Kind::Refused;
    std::uint32_t number = 0;
    std::string text;         // the driver's bytes, up to the terminator
    bool cut = false;         // the text filled the whole buffer without a terminator
    std::size_t request = 0;  // the request's number in the detection, from 1; 0 for one the detection never sent

    bool Answered() const { return kind == Kind::Number || kind == Kind::Text; }
};

using PortAnswers = std::map<std::string, AttributeAnswer>;  // by attribute name
using DetectionAnswers = std::map<std::string, PortAnswers>;  // by port name, "COM3"

// The nulls of a capture that stand for reads not asked, by COM number and
// attribute; none for a rack that is no capture. A capture lists every
// attribute the module reads for every port it describes; a rack written
// by hand does not.
using UnaskedReads = std::set<std::pair<unsigned, std::string>>;
UnaskedReads UnaskedReadsOf(const simserial::RackDescription& description, const simserial::Rack& rack);

// The first answer to each attribute read of each port; `exchanges` are the
// detection's requests in order, the first being request 1.
DetectionAnswers AnswersOf(const std::vector<DriverExchange>& exchanges, const simserial::Rack& rack,
                           const UnaskedReads& unasked);

// What the rack answers the reads a detection makes of the port `com`,
// as the driver would: for a detection that stopped before it asked.
PortAnswers DescribedAnswers(const simserial::Rack& rack, unsigned com, const UnaskedReads& unasked);
