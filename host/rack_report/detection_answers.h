// What the driver answered a detection, port by port and attribute by
// attribute, from the simulated driver's log of it. A read that failed is
// refused (the rack gives the attribute as null: the port refuses it),
// not reported (the rack does not describe it), or order-dependent: the
// rack fails that request by its number, so that the same read asked at
// another point of the detection would have been answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver_exchange.h"
#include "rack.h"

struct AttributeAnswer {
    enum class Kind { Number, Text, Refused, NotReported, OrderDependent };
    Kind kind = Kind::Refused;
    std::uint32_t number = 0;
    std::string text;         // the driver's bytes, up to the terminator
    std::size_t request = 0;  // the request's number in the detection, from 1

    bool Answered() const { return kind == Kind::Number || kind == Kind::Text; }
};

using PortAnswers = std::map<std::string, AttributeAnswer>;  // by attribute name
using DetectionAnswers = std::map<std::string, PortAnswers>;  // by port name, "COM3"

// The first answer to each attribute read of each port; `exchanges` are the
// detection's requests in order, the first being request 1.
DetectionAnswers AnswersOf(const std::vector<DriverExchange>& exchanges, const simserial::Rack& rack);
