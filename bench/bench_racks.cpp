/*
 * Builds the JSON text model of a simulated rack from three numbers: built-in ports, boards and
 * ports per board. RackDescription numbers the ports and joins the attributes that the two helpers
 * supply. Nothing in it is random, so the same shape always gives the same rack.
 */
#include "bench_racks.h"

std::string RackShape::Tag() const { return std::to_string(Ports()) + "p" + std::to_string(boards) + "b"; }

// A shape of {1, 255, 1} gives "256 ports: 1 built-in + 255 boards of 1"; without built-in ports
// that part is left out.
std::string RackShape::Description() const {
    std::string text = std::to_string(Ports()) + " ports: ";
    if (builtInPorts != 0) text += std::to_string(builtInPorts) + " built-in + ";
    return text + std::to_string(boards) + " boards of " + std::to_string(portsPerBoard);
}

std::string PortName(unsigned com) { return "COM" + std::to_string(com); }

namespace {

nlohmann::json PortAttributes(unsigned portOnBoard) {
    return {
        {"ForceFifoEnable", 1},    {"FifoRxMin", 1},        {"FifoRxMax", 64},   {"FifoRxDefault", 16},
        {"RxFIFO", 16},            {"FifoTxMin", 1},        {"FifoTxMax", 64},   {"FifoTxDefault", 16},
        {"TxFIFO", 16},            {"TransceiverMode", 0},  {"MaxBaudRate", 921600},
        {"Standard", "RS-232"},    {"VYPortNumber", "Port" + std::to_string(portOnBoard)},
        {"BusType", "pci"},        {"SerialControllerType", "16550"},
    };
}

// The board number makes UniqueId and SerialNumber distinct within a rack. Slots run from 0 to 15
// in each chassis, so board 17 sits in chassis 1, slot 1.
nlohmann::json BoardAttributes(unsigned board, const RackShape& shape, const char* boardName) {
    if (boardName == nullptr) boardName = shape.portsPerBoard == 1 ? "Single RS-232" : "Multiport RS-232";
    return {
        {"UniqueId", 0x51A00000u + board},
        {"KIV_Name", boardName},
        {"SerialNumber", 0x00C0FFEEu + board},
        {"NumberOfPorts", shape.portsPerBoard},
        {"SlotNumber", board % 16},
        {"ChassisNumber", board / 16},
        {"Isolation", "2 kV"},
    };
}

}  // namespace

nlohmann::json RackDescription(const RackShape& shape, const char* boardName) {
    nlohmann::json builtIn = nlohmann::json::array();
    // One counter runs through both loops, so COM numbers have no gaps. With one built-in port and
    // boards of one port, the built-in port is COM1 and board 1 has COM2.
    unsigned com = 1;
    for (unsigned i = 0; i < shape.builtInPorts; ++i, ++com) {
        nlohmann::json attributes = PortAttributes(i + 1);
        attributes["BusType"] = "isa";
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
