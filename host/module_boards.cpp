#include "module_boards.h"

#include "status_text.h"

// The lambda holds a reference to module, not a copy, so the ModuleExports must outlive the
// returned lookup.
PortBoardLookup ModuleBoardLookup(const ModuleExports& module) {
    return [&module](const std::string& portName) -> std::optional<ObjectId> {
        ObjectId board{}, boardClass{};
        if (Failed(module.portFindBoard(0, portName.c_str(), &board, &boardClass))) return std::nullopt;
        return board;
    };
}

void DetectFirst(HostSession& session, Report& report) {
    const HostSession::Detection detection = session.Detect();
    report.data["detection"] = {{"status", detection.status},
                                {"statusName", StatusName(detection.status)},
                                {"boardsChanged", detection.boardsChanged}};
    report.text += "Detection: " + StatusText(detection.status) + ", boards changed: " +
                   (detection.boardsChanged ? "yes" : "no") + "\n";
    if (Failed(detection.status)) Finish(report, session, "SerialKiv_DetectBoards", detection.status);
}
