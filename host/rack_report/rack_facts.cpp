/*
 * Loads a rack file and turns it into parts of a RackReport. ReadReportedRack comes first, since
 * AddRackHardware needs the description for the grouping of ports and the rack and its unasked
 * reads for their answers. ScriptedFaults and DetectionFailures work on their arguments alone.
 * NumberPortRows belongs last, once the boards and ports stand in their final order, because the
 * ports are built here without an anchor.
 */
#include "rack_facts.h"

#include <string_view>

#include "json_input.h"
#include "report_facts.h"
#include "contract/driver_attributes.h"

namespace {

std::string PortName(unsigned com) { return "COM" + std::to_string(com); }

ReportPort PortOfRack(const ReportedRack& rack, unsigned com, const DetectionAnswers& answers) {
    ReportPort port{PortName(com), DescribedAnswers(rack.rack, com, rack.unasked), {}};
    // The detection's answers overwrite the rack's attribute by attribute, so a read that failed
    // by its request number shows as such and not as the value the rack gives; attributes never
    // asked keep the rack's answer.
    if (const auto asked = answers.find(port.name); asked != answers.end())
        for (const auto& [attribute, answer] : asked->second) port.answers[attribute] = answer;
    return port;
}

}  // namespace

ReportedRack ReadReportedRack(const std::string& path) {
    std::string text;
    try {
        text = jsontext::ReadInputFile(path);
    } catch (const jsontext::JsonInputError& bad) {
        // Rethrown as a RackError so that callers meet one type for an unreadable file and for a
        // bad rack.
        throw simserial::RackError(bad.what());
    }
    ReportedRack read{simserial::ReadRackDescription(text, path), {}, {}};
    read.rack = simserial::RackOf(read.description);
    // Needs both the description and the rack built from it on the line before.
    read.unasked = UnaskedReadsOf(read.description, read.rack);
    return read;
}

std::map<std::string, std::size_t> RackBoardsOfPorts(const simserial::RackDescription& description) {
    std::map<std::string, std::size_t> boards;
    // Boards count from 1, and built-in ports get no entry, so a port missing from the map is on
    // no board.
    for (std::size_t i = 0; i < description.boards.size(); ++i)
        for (const simserial::PortDescription& port : description.boards[i].ports) boards[PortName(port.com)] = i + 1;
    return boards;
}

std::vector<ScriptedFault> ScriptedFaults(const simserial::DriverFaults& faults, const std::vector<DriverExchange>& exchanges) {
    std::vector<ScriptedFault> scripted;
    if (faults.listPortsFails) scripted.push_back({"the port list fails (listPortsFails)", {}});
    if (faults.listPortsLength != SK_SERIAL_PRESENCE_MAP_SIZE)
        scripted.push_back({"the port list reports a length of " + std::to_string(faults.listPortsLength) + ", not " +
                                std::to_string(SK_SERIAL_PRESENCE_MAP_SIZE) + " (listPortsLength)",
                            {}});
    if (!faults.reportsLength) scripted.push_back({"attribute reads succeed without writing their length (reportsLength)", {}});
    for (const std::uint32_t number : faults.failRequests) {
        const std::string failing = "request " + std::to_string(number) + " fails by its number (failRequests)";
        // Must precede the indexing below: request 5 is exchanges[4], and 0 would wrap around.
        if (number == 0 || number > exchanges.size()) {
            scripted.push_back({failing + ", but the detection sent " + std::to_string(exchanges.size()) + " requests", {}});
            continue;
        }
        const DriverExchange& exchange = exchanges[number - 1];
        // The trace's line without its "driver #N " before the request.
        const std::string request = DescribeExchange(number, exchange).text;
        // In "driver #5 read" the '#' is at 7 and the next space at 9, so the text from 10 on is
        // kept. Without such a space the whole text stays.
        const std::size_t after = request.find(' ', request.find('#'));
        scripted.push_back({failing + ": " + request.substr(after == std::string::npos ? 0 : after + 1),
                            exchange.resource.value_or("")});
    }
    return scripted;
}

std::vector<std::string> DetectionFailures(const std::vector<std::string>& diagnostics) {
    // "serialkiv THREAD: SerialKiv_DetectBoards: WHY"; the call's last line
    // has its name followed by what it did instead.
    constexpr std::string_view kLead = "serialkiv ";
    constexpr std::string_view kCall = ": SerialKiv_DetectBoards: ";
    std::vector<std::string> failures;
    for (const std::string_view line : diagnostics) {
        if (line.substr(0, kLead.size()) != kLead) continue;
        const std::size_t digits = line.find_first_not_of("0123456789", kLead.size());
        // For "serialkiv 42: SerialKiv_DetectBoards: WHY" digits is 12 and the reason starts at
        // 38. The npos test has to come before substr, which throws for a start beyond the end.
        // Lines where the call's name is not followed by a colon and a space are dropped.
        if (digits == kLead.size() || digits == std::string_view::npos || line.substr(digits, kCall.size()) != kCall) continue;
        failures.emplace_back(line.substr(digits + kCall.size()));
    }
    return failures;
}

void AddRackHardware(RackReport& report, const ReportedRack& rack, const DetectionAnswers& answers) {
    report.hardwareOfRack = true;
    for (std::size_t i = 0; i < rack.description.boards.size(); ++i) {
        ReportBoard board;
        for (const simserial::PortDescription& port : rack.description.boards[i].ports)
            board.ports.push_back(PortOfRack(rack, port.com, answers));
        // The first port with an entry decides; if its read was refused or the text is empty, the
        // first board is called "Board 1 of the rack".
        const AttributeAnswer* name = BoardAnswer(board, kAttributeBoardName.name);
        board.displayName = name != nullptr && name->kind == AttributeAnswer::Kind::Text && !name->text.empty()
                                ? name->text
                                : "Board " + std::to_string(i + 1) + " of the rack";
        report.boards.push_back(std::move(board));
    }
    for (const simserial::PortDescription& port : rack.description.builtInPorts)
        report.portsOnNoBoard.push_back(PortOfRack(rack, port.com, answers));
}

// One counter runs through both lists: with two boards of two ports each, the first port on no
// board becomes "port-5".
void NumberPortRows(RackReport& report) {
    std::size_t row = 0;
    for (ReportBoard& board : report.boards)
        for (ReportPort& port : board.ports) port.anchor = PortAnchor(++row);
    for (ReportPort& port : report.portsOnNoBoard) port.anchor = PortAnchor(++row);
}
