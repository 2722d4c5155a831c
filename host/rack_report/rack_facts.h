// What the report takes from the rack itself rather than from the store
// the detection wrote: which of the rack's boards describes each port, the
// faults its driver script plays, why a failed detection stopped, and, for
// a detection that failed, the hardware as the driver describes it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "driver_exchange.h"
#include "rack.h"
#include "rack_codec.h"
#include "rack_report.h"

struct ReportedRack {
    simserial::RackDescription description;
    simserial::Rack rack;
    UnaskedReads unasked;
};

// Throws simserial::RackError naming the file, as the driver refuses it.
ReportedRack ReadReportedRack(const std::string& path);

std::map<std::string, std::size_t> RackBoardsOfPorts(const simserial::RackDescription& description);

// Every fault of the script, each failed request with the request it hit.
std::vector<ScriptedFault> ScriptedFaults(const simserial::DriverFaults& faults, const std::vector<DriverExchange>& exchanges);

// The module's lines of why SerialKiv_DetectBoards failed, the call's name
// left out.
std::vector<std::string> DetectionFailures(const std::vector<std::string>& diagnostics);

// The rack's boards and ports as the report's hardware, each port with
// the detection's answers where it asked, the rack's otherwise.
void AddRackHardware(RackReport& report, const ReportedRack& rack, const DetectionAnswers& answers);

// Gives every port row of the report its id.
void NumberPortRows(RackReport& report);
