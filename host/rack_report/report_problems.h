// What is wrong in a report, each thing once, with the element of the page
// it concerns: the list a support engineer reads first, on the page, in
// the terminal and in JSON alike.
#pragma once

#include <string>
#include <vector>

#include "rack_report.h"

enum class ProblemKind {
    DetectionFailed,
    SharedIdentity,
    UnreportedUniqueId,
    PortCount,
    CutText,
    EmptyText,
    PortOnNoBoard,
    ReadRefused,
    OutsideLimits,
    NotReportedNumber,
    ScriptedFault,
    StoreDifference,
};

inline constexpr ProblemKind kProblemKinds[] = {
    ProblemKind::DetectionFailed, ProblemKind::SharedIdentity,    ProblemKind::UnreportedUniqueId,
    ProblemKind::PortCount,       ProblemKind::CutText,           ProblemKind::EmptyText,
    ProblemKind::PortOnNoBoard,   ProblemKind::ReadRefused,       ProblemKind::OutsideLimits,
    ProblemKind::NotReportedNumber, ProblemKind::ScriptedFault,   ProblemKind::StoreDifference,
};

struct ProblemKindNames {
    const char* key;    // for JSON: "read-refused"
    const char* label;  // for people: "read refused"
};
ProblemKindNames NamesOf(ProblemKind kind);

struct Problem {
    ProblemKind kind;
    std::string anchor;   // the id of the page's element it concerns
    std::string subject;  // that element as the page names it: a board's heading, a port's name
    std::string text;     // what is wrong
};

// In the order of the kinds, and within a kind in the page's order.
std::vector<Problem> ReportProblems(const RackReport& report);
