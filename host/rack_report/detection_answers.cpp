#include "detection_answers.h"

#include <optional>

#include "contract/port_names.h"
#include "serialkiv/serial_driver.h"

namespace {

// How the rack describes the attribute of the port: none when it does not.
std::optional<simserial::AttributeValue::Kind> Described(const simserial::Rack& rack, const std::string& port,
                                                         const std::string& attribute) {
    const unsigned com = ComNumberOfPortName(port);
    if (com == 0 || !rack.ports[com]) return std::nullopt;
    const auto found = rack.ports[com]->find(attribute);
    if (found == rack.ports[com]->end()) return std::nullopt;
    return found->second.kind;
}

AttributeAnswer::Kind FailureKind(const DriverExchange& exchange, std::size_t request, const simserial::Rack& rack) {
    const auto described = Described(rack, *exchange.resource, exchange.attribute);
    if (!described) return AttributeAnswer::Kind::NotReported;
    if (*described == simserial::AttributeValue::Kind::Silent) return AttributeAnswer::Kind::Refused;
    if (rack.faults.failRequests.count(static_cast<std::uint32_t>(request)) != 0) return AttributeAnswer::Kind::OrderDependent;
    return AttributeAnswer::Kind::Refused;  // a value of the other kind: a text asked as a number, or the reverse
}

AttributeAnswer AnswerOf(const DriverExchange& exchange, std::size_t request, const simserial::Rack& rack) {
    AttributeAnswer answer;
    answer.request = request;
    if (!exchange.succeeded) {
        answer.kind = FailureKind(exchange, request, rack);
    } else if (exchange.code == SK_SERIAL_REQUEST_GET_U32) {
        answer.kind = AttributeAnswer::Kind::Number;
        if (exchange.output.size() >= SK_SERIAL_U32_SIZE) answer.number = SkGetLittleEndianU32(exchange.output.data());
    } else {
        answer.kind = AttributeAnswer::Kind::Text;
        answer.text = DriverText(exchange.output);
    }
    return answer;
}

}  // namespace

DetectionAnswers AnswersOf(const std::vector<DriverExchange>& exchanges, const simserial::Rack& rack) {
    DetectionAnswers answers;
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        const DriverExchange& exchange = exchanges[i];
        const bool read = exchange.code == SK_SERIAL_REQUEST_GET_U32 || exchange.code == SK_SERIAL_REQUEST_GET_TEXT;
        if (!read || !exchange.resource) continue;
        answers[*exchange.resource].try_emplace(exchange.attribute, AnswerOf(exchange, i + 1, rack));
    }
    return answers;
}
