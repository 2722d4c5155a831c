// What the page and its problems list read of a report alike: a port's or
// a board's answers, a board's place, a FIFO setting against its limits,
// and the ids of the page's elements that the list links to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rack_report.h"

const AttributeAnswer* FindAnswer(const PortAnswers& answers, const std::string& attribute);
// A board's own attribute, as read through the first of its ports that was asked.
const AttributeAnswer* BoardAnswer(const ReportBoard& board, const std::string& attribute);

bool IsNumber(const AttributeAnswer* answer);
// A number answered that is the value standing for "not reported": the
// module takes it as unanswered, a page must not show it as a value.
bool IsNotReportedNumber(const AttributeAnswer* answer);

// Whether the module keeps the attribute for a board only: read through a
// board's first port or alike on all of them, it is the board's fault.
bool OfBoardOnly(const std::string& attribute);

struct FifoAttributes {
    const char* setting;
    const char* least;
    const char* most;
    const char* fallback;
};
extern const FifoAttributes kReceiveFifo;
extern const FifoAttributes kTransmitFifo;

enum class LimitSide { Within, BelowLeast, AboveMost };
// A setting against the least and most the port reported; a value that is
// the not-reported one is neither a setting nor a limit.
LimitSide SettingAgainstLimits(const PortAnswers& answers, const FifoAttributes& fifo);

// The chassis or slot number a board answered, as the module writes it in
// display names; none when it answered none.
std::optional<std::int32_t> Place(const ReportBoard& board, const char* attribute);

// A board's heading: its display name, or a word for an empty one.
std::string BoardHeading(const ReportBoard& board);

// Ids of the page's elements, from 1.
std::string BoardAnchor(std::size_t index);
std::string PortAnchor(std::size_t index);
std::string DifferenceAnchor(std::size_t index);
inline constexpr char kDetectionAnchor[] = "detection";
