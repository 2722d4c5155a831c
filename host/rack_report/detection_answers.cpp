/*
 * Sorts what a driver answered, or would answer, into one AttributeAnswer per port and attribute.
 * UnaskedReadsOf comes first: its set goes into both AnswersOf, which reads a log of exchanges,
 * and DescribedAnswers, which works from the rack alone. Both consult that set just for the rack's
 * nulls, to tell a refused read from one not asked. Nothing is kept between calls, so the rack,
 * its description and the log passed in must belong together.
 */
#include "detection_answers.h"

#include <algorithm>
#include <optional>

#include "contract/driver_attributes.h"
#include "contract/port_names.h"
#include "serialkiv/serial_driver.h"

namespace {

// How the rack describes the attribute of the port: none when it does not.
std::optional<simserial::AttributeValue::Kind> Described(const simserial::Rack& rack, const std::string& port,
                                                         const std::string& attribute) {
    // A name that yields 0 counts as a port the rack does not describe.
    const unsigned com = ComNumberOfPortName(port);
    if (com == 0 || !rack.ports[com]) return std::nullopt;
    const auto found = rack.ports[com]->find(attribute);
    if (found == rack.ports[com]->end()) return std::nullopt;
    return found->second.kind;
}

// A null of the rack: a refusal, or a read of a capture not asked.
AttributeAnswer::Kind SilentKind(unsigned com, const std::string& attribute, const UnaskedReads& unasked) {
    return unasked.count({com, attribute}) != 0 ? AttributeAnswer::Kind::NotAsked : AttributeAnswer::Kind::Refused;
}

// The order of the tests decides the result. A null is settled before the request number is looked
// at, because such a read would fail at any point of the detection; OrderDependent is left for
// attributes that have a value. The exchange must carry a resource, which AnswersOf checks before
// it gets here.
AttributeAnswer::Kind FailureKind(const DriverExchange& exchange, std::size_t request, const simserial::Rack& rack,
                                  const UnaskedReads& unasked) {
    const auto described = Described(rack, *exchange.resource, exchange.attribute);
    if (!described) return AttributeAnswer::Kind::NotReported;
    if (*described == simserial::AttributeValue::Kind::Silent)
        return SilentKind(ComNumberOfPortName(*exchange.resource), exchange.attribute, unasked);
    if (rack.faults.failRequests.count(static_cast<std::uint32_t>(request)) != 0) return AttributeAnswer::Kind::OrderDependent;
    return AttributeAnswer::Kind::Refused;  // a value of the other kind: a text asked as a number, or the reverse
}

// Any successful code other than the number read is taken as text, so the caller has to pass
// attribute reads only.
AttributeAnswer AnswerOf(const DriverExchange& exchange, std::size_t request, const simserial::Rack& rack,
                         const UnaskedReads& unasked) {
    AttributeAnswer answer;
    answer.request = request;
    if (!exchange.succeeded) {
        answer.kind = FailureKind(exchange, request, rack, unasked);
    } else if (exchange.code == SK_SERIAL_REQUEST_GET_U32) {
        answer.kind = AttributeAnswer::Kind::Number;
        // The size test keeps the decoding inside a short output; the number then stays 0.
        if (exchange.output.size() >= SK_SERIAL_U32_SIZE) answer.number = SkGetLittleEndianU32(exchange.output.data());
    } else {
        answer.kind = AttributeAnswer::Kind::Text;
        answer.text = DriverText(exchange.output);
        answer.cut = !HasTerminator(exchange.output);
    }
    return answer;
}

// Whether a detection reads the attribute of a port on a board: every port
// setting and text, the board key, and the board's own reads.
bool ReadByDetection(const DriverAttribute& attribute) {
    return (attribute.asked & (SK_ASKED_OF_EVERY_PORT | SK_ASKED_OF_BOARD_PORTS | SK_ASKED_OF_EACH_BOARD)) != 0;
}

// A key that is present with a null counts as listed, so a port passes by naming every attribute,
// answered or not. One missing key on one port makes the whole rack no capture, and so does a rack
// without ports.
bool IsCapture(const simserial::Rack& rack) {
    bool anyPort = false;
    for (const auto& port : rack.ports) {
        if (!port) continue;
        anyPort = true;
        const bool complete = std::all_of(std::begin(kDriverAttributes), std::end(kDriverAttributes),
                                          [&](const DriverAttribute* attribute) { return port->count(attribute->name) != 0; });
        if (!complete) return false;
    }
    return anyPort;
}

// The nulls of one group of ports that none of them answers.
void AddUnanswered(const std::vector<unsigned>& group, const simserial::Rack& rack, UnaskedReads& unasked) {
    // The at() below throws for a missing attribute, so this may run only after IsCapture has
    // accepted the rack.
    for (const DriverAttribute* attribute : kDriverAttributes) {
        const auto answers = [&](unsigned com) {
            return rack.ports[com]->at(attribute->name).kind != simserial::AttributeValue::Kind::Silent;
        };
        // With COM3 and COM4 in a group and an attribute null on both, both pairs are added; if
        // COM4 has a value, neither is, and COM3's null stays a refusal. An empty group passes
        // none_of but adds nothing.
        if (std::none_of(group.begin(), group.end(), answers))
            for (const unsigned com : group) unasked.emplace(com, attribute->name);
    }
}

}  // namespace

UnaskedReads UnaskedReadsOf(const simserial::RackDescription& description, const simserial::Rack& rack) {
    UnaskedReads unasked;
    if (!IsCapture(rack)) return unasked;
    const auto comNumbers = [](const std::vector<simserial::PortDescription>& ports) {
        std::vector<unsigned> numbers;
        for (const simserial::PortDescription& port : ports) numbers.push_back(port.com);
        return numbers;
    };
    // The ports on no board form one group of their own, and each board another, so an answer on
    // one board says nothing about a null on the next.
    AddUnanswered(comNumbers(description.builtInPorts), rack, unasked);
    for (const simserial::BoardDescription& board : description.boards) AddUnanswered(comNumbers(board.ports), rack, unasked);
    return unasked;
}

DetectionAnswers AnswersOf(const std::vector<DriverExchange>& exchanges, const simserial::Rack& rack,
                           const UnaskedReads& unasked) {
    DetectionAnswers answers;
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        const DriverExchange& exchange = exchanges[i];
        const bool read = exchange.code == SK_SERIAL_REQUEST_GET_U32 || exchange.code == SK_SERIAL_REQUEST_GET_TEXT;
        if (!read || !exchange.resource) continue;
        // try_emplace keeps the first answer when a read is repeated. The number i + 1 counts the
        // skipped requests too, since failRequests numbers all of them.
        answers[*exchange.resource].try_emplace(exchange.attribute, AnswerOf(exchange, i + 1, rack, unasked));
    }
    return answers;
}

PortAnswers DescribedAnswers(const simserial::Rack& rack, unsigned com, const UnaskedReads& unasked) {
    PortAnswers answers;
    // The range is tested before ports is indexed; a port that is out of range or not described
    // gives an empty map.
    if (com == 0 || com > simserial::kComNumbers || !rack.ports[com]) return answers;
    for (const DriverAttribute* attribute : kDriverAttributes) {
        if (!ReadByDetection(*attribute)) continue;
        // The entry is created here and each branch below sets its kind; request stays 0, as
        // nothing was sent.
        AttributeAnswer& answer = answers[attribute->name];
        const auto found = rack.ports[com]->find(attribute->name);
        if (found == rack.ports[com]->end()) {
            answer.kind = AttributeAnswer::Kind::NotReported;
            continue;
        }
        const simserial::AttributeValue& value = found->second;
        const bool number = attribute->kind == SK_ATTRIBUTE_NUMBER;
        if (value.kind == simserial::AttributeValue::Kind::Silent) {
            answer.kind = SilentKind(com, attribute->name, unasked);
        } else if (number != (value.kind == simserial::AttributeValue::Kind::Number)) {
            answer.kind = AttributeAnswer::Kind::Refused;  // the driver refuses a read of the other kind
        } else if (number) {
            answer.kind = AttributeAnswer::Kind::Number;
            answer.number = value.number;
        } else {
            answer.kind = AttributeAnswer::Kind::Text;
            // A text of exactly SK_SERIAL_TEXT_SIZE bytes is already cut, as it leaves no room for
            // the terminator; one byte less fits.
            answer.cut = value.text.size() >= SK_SERIAL_TEXT_SIZE;
            answer.text = value.text.substr(0, SK_SERIAL_TEXT_SIZE);
        }
    }
    return answers;
}
