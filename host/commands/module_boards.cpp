#include "module_boards.h"

#include <fmt/format.h>

#include "status_text.h"

PortBoardLookup ModuleBoardLookup(const ModuleExports& module) {
    return [&module](const std::string& portName) -> std::optional<ObjectId> {
        ObjectId board{}, boardClass{};
        if (Failed(module.portFindBoard(0, portName.c_str(), &board, &boardClass))) return std::nullopt;
        return board;
    };
}

nlohmann::ordered_json DetectionJson(const HostSession::Detection& detection) {
    return {{"status", detection.status},
            {"statusName", StatusName(detection.status)},
            {"boardsChanged", detection.boardsChanged}};
}

std::string DetectionText(const HostSession::Detection& detection) {
    return fmt::format("Detection: {}, boards changed: {}\n", StatusText(detection.status),
                       detection.boardsChanged ? "yes" : "no");
}
