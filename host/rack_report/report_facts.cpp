/*
 * Answers questions about a filled report by looking attributes up in the ports' answer maps. The
 * lookups return pointers into the report, null when there is no entry, and the number tests
 * accept null, so they can be chained without a check between. Such a pointer must not outlive the
 * report or board it came from.
 */
#include "report_facts.h"

#include <algorithm>
#include <iterator>

#include "contract/driver_attributes.h"

// The values follow the field order of FifoAttributes: setting, least, most, fallback.
const FifoAttributes kReceiveFifo{kAttributeRxFifo.name, kAttributeFifoRxMin.name, kAttributeFifoRxMax.name,
                                  kAttributeFifoRxDefault.name};
const FifoAttributes kTransmitFifo{kAttributeTxFifo.name, kAttributeFifoTxMin.name, kAttributeFifoTxMax.name,
                                   kAttributeFifoTxDefault.name};

const AttributeAnswer* FindAnswer(const PortAnswers& answers, const std::string& attribute) {
    const auto found = answers.find(attribute);
    return found == answers.end() ? nullptr : &found->second;
}

// The first port with an entry wins whatever its kind, so a refusal there is returned even if a
// later port has a value.
const AttributeAnswer* BoardAnswer(const ReportBoard& board, const std::string& attribute) {
    for (const ReportPort& port : board.ports)
        if (const AttributeAnswer* answer = FindAnswer(port.answers, attribute)) return answer;
    return nullptr;
}

bool IsNumber(const AttributeAnswer* answer) { return answer != nullptr && answer->kind == AttributeAnswer::Kind::Number; }

bool IsNotReportedNumber(const AttributeAnswer* answer) {
    return IsNumber(answer) && answer->number == SK_ATTRIBUTE_NOT_REPORTED;
}

// Equality, not a mask test: an attribute with any further owner gives false, as does an unknown
// name.
bool OfBoardOnly(const std::string& attribute) {
    const auto found = std::find_if(std::begin(kDriverAttributes), std::end(kDriverAttributes),
                                    [&](const DriverAttribute* known) { return attribute == known->name; });
    return found != std::end(kDriverAttributes) && (*found)->owners == SK_ATTRIBUTE_OF_BOARD;
}

LimitSide SettingAgainstLimits(const PortAnswers& answers, const FifoAttributes& fifo) {
    const auto value = [&](const char* attribute) -> const AttributeAnswer* {
        const AttributeAnswer* answer = FindAnswer(answers, attribute);
        return IsNumber(answer) && !IsNotReportedNumber(answer) ? answer : nullptr;
    };
    const AttributeAnswer* setting = value(fifo.setting);
    const AttributeAnswer* least = value(fifo.least);
    const AttributeAnswer* most = value(fifo.most);
    // Without a usable setting there is nothing to compare, and a missing limit is skipped. Limits
    // are inclusive: with least 1 and most 128, 128 is Within, 0 BelowLeast and 129 AboveMost.
    if (setting == nullptr) return LimitSide::Within;
    if (least != nullptr && setting->number < least->number) return LimitSide::BelowLeast;
    if (most != nullptr && setting->number > most->number) return LimitSide::AboveMost;
    return LimitSide::Within;
}

std::optional<std::int32_t> Place(const ReportBoard& board, const char* attribute) {
    const AttributeAnswer* answer = BoardAnswer(board, attribute);
    if (!IsNumber(answer) || IsNotReportedNumber(answer)) return std::nullopt;
    // A number with its top bit set comes out negative.
    return static_cast<std::int32_t>(answer->number);
}

std::string BoardHeading(const ReportBoard& board) {
    return board.displayName.empty() ? "(empty name)" : board.displayName;
}

std::string BoardAnchor(std::size_t index) { return "board-" + std::to_string(index); }
std::string PortAnchor(std::size_t index) { return "port-" + std::to_string(index); }
std::string DifferenceAnchor(std::size_t index) { return "difference-" + std::to_string(index); }
