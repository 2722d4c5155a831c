// What the support report of a rack shows: the boards and ports a detection
// found, with the driver's answers to it, how the detection ended, the
// module's diagnostics lines, and optionally how a store file differs from
// what the detection writes. Filled in by the report command, rendered by
// ReportPage.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "detection_answers.h"

struct ReportPort {
    std::string name;     // the port object's name, "COM3"
    PortAnswers answers;  // what the driver answered the detection for it
    std::string anchor;   // the id of its row in the page, "port-1"
};

struct ReportBoard {
    std::string displayName;  // the board object's name, as the module composed it
    std::string identity;     // the board object's identity text
    std::vector<ReportPort> ports;
};

struct DetectionOutcome {
    bool succeeded = false;
    std::string status;  // "0x00000000 S_OK"
    bool boardsChanged = false;
    std::size_t boardObjects = 0;
    std::size_t portObjects = 0;
    // Why it failed: the module's diagnostics lines that name the failing
    // request or call, without the call's name before them.
    std::vector<std::string> failures;
};

// A fault the rack's driver script plays, and the port it meets (empty
// for one of the driver as a whole).
struct ScriptedFault {
    std::string what;
    std::string port;
};

// One thing in which the store file differs from what the detection writes.
struct StoreDifference {
    std::string change;     // "board added", "value changed"
    std::string subject;    // the board or port it concerns
    std::string detail;     // the property, or what else tells it apart
    std::string inStore;    // empty where the store has none
    std::string written;    // what the detection writes; empty where it writes none
};

struct StoreComparison {
    std::string storeName;
    std::vector<StoreDifference> differences;
};

struct RackReport {
    std::string rackName;
    DetectionOutcome outcome;
    // Where the hardware shown comes from: the objects the detection wrote,
    // or, when it failed, the rack as the driver describes it.
    bool hardwareOfRack = false;
    std::vector<ReportBoard> boards;  // in the store's order of board objects, or the rack's order
    std::vector<ReportPort> portsOnNoBoard;
    std::map<std::string, std::size_t> rackBoardOfPort;  // by port name: the rack's board (from 1) that describes it
    std::vector<ScriptedFault> scriptedFaults;
    std::vector<std::string> diagnostics;  // the lines as the module wrote them
    std::optional<StoreComparison> store;
};

// One self-contained HTML page: no script, no style sheet, font or image
// of its own to fetch, and a policy that forbids fetching any. The
// problems are those of ReportProblems.
std::string ReportPage(const RackReport& report);
