#include "bench_racks.h"

#include "serialkiv/driver_attributes.h"

std::string RackShape::Tag() const { return std::to_string(Ports()) + "p" + std::to_string(boards) + "b"; }

std::string RackShape::Description() const {
    std::string text = std::to_string(Ports()) + " ports: ";
    if (builtInPorts != 0) text += std::to_string(builtInPorts) + " built-in + ";
    return text + std::to_string(boards) + " boards of " + std::to_string(portsPerBoard);
}

std::string PortName(unsigned com) { return "COM" + std::to_string(com); }

namespace {

nlohmann::json PortAttributes(unsigned portOnBoard) {
    return {
        {kAttributeForceFifoEnable.name, 1},
        {kAttributeFifoRxMin.name, 1},
        {kAttributeFifoRxMax.name, 64},
        {kAttributeFifoRxDefault.name, 16},
        {kAttributeRxFifo.name, 16},
        {kAttributeFifoTxMin.name, 1},
        {kAttributeFifoTxMax.name, 64},
        {kAttributeFifoTxDefault.name, 16},
        {kAttributeTxFifo.name, 16},
        {kAttributeTransceiverMode.name, 0},
        {kAttributeMaxBaudRate.name, 921600},
        {kAttributeStandard.name, "RS-232"},
        {kAttributePortNumberText.name, "Port" + std::to_string(portOnBoard)},
        {kAttributeBusType.name, "pci"},
        {kAttributeUartType.name, "16550"},
    };
}

nlohmann::json BoardAttributes(unsigned board, const RackShape& shape, const char* boardName) {
    if (boardName == nullptr) boardName = shape.portsPerBoard == 1 ? "Single RS-232" : "Multiport RS-232";
    return {
        {kAttributeUniqueId.name, 0x51A00000u + board},
        {kAttributeBoardName.name, boardName},
        {kAttributeSerialNumber.name, 0x00C0FFEEu + board},
        {kAttributeNumberOfPorts.name, shape.portsPerBoard},
        {kAttributeSlotNumber.name, board % 16},
        {kAttributeChassisNumber.name, board / 16},
        {kAttributeIsolation.name, "2 kV"},
    };
}

}  // namespace

nlohmann::json RackDescription(const RackShape& shape, const char* boardName) {
    nlohmann::json builtIn = nlohmann::json::array();
    unsigned com = 1;
    for (unsigned i = 0; i < shape.builtInPorts; ++i, ++com) {
        nlohmann::json attributes = PortAttributes(i + 1);
        attributes[kAttributeBusType.name] = "isa";
        builtIn.push_back({{"com", com}, {"attributes", attributes}});
    }
    nlohmann::json boards = nlohmann::json::array();
    for (unsigned board = 1; board <= shape.boards; ++board) {
        nlohmann::json ports = nlohmann::json::array();
        for (unsigned p = 1; p <= shape.portsPerBoard; ++p, ++com) {
            ports.push_back({{"com", com}, {"attributes", PortAttributes(p)}});
        }
        boards.push_back({{"attributes", BoardAttributes(board, shape, boardName)}, {"ports", ports}});
    }
    return {{"builtInPorts", builtIn}, {"boards", boards}};
}
