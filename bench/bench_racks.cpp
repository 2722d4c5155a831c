/*
 * Turns a rack shape into the text that the simulated driver loads. BenchRackText fills a rack
 * description port by port and board by board with fixed or computed attribute values, then has
 * simserial::RackText write it out. Nothing is kept between calls, and no value is random, so
 * equal arguments describe equal racks.
 */
#include "bench_racks.h"

#include "rack_codec.h"
#include "contract/driver_attributes.h"

std::string RackShape::Tag() const { return std::to_string(Ports()) + "p" + std::to_string(boards) + "b"; }

// The shape {1, 31, 1} gives "32 ports: 1 built-in + 31 boards of 1"; without built-in ports that
// part is left out.
std::string RackShape::Description() const {
    std::string text = std::to_string(Ports()) + " ports: ";
    if (builtInPorts != 0) text += std::to_string(builtInPorts) + " built-in + ";
    return text + std::to_string(boards) + " boards of " + std::to_string(portsPerBoard);
}

std::string PortName(unsigned com) { return "COM" + std::to_string(com); }

namespace {

using simserial::AttributeList;
using simserial::AttributeValue;

AttributeValue Number(std::uint32_t number) { return {AttributeValue::Kind::Number, number, {}}; }
AttributeValue Text(std::string text) { return {AttributeValue::Kind::Text, 0, std::move(text)}; }

AttributeList PortAttributes(unsigned portOnBoard, const char* busType) {
    return {
        {kAttributeForceFifoEnable.name, Number(1)},
        {kAttributeFifoRxMin.name, Number(1)},
        {kAttributeFifoRxMax.name, Number(64)},
        {kAttributeFifoRxDefault.name, Number(16)},
        {kAttributeRxFifo.name, Number(16)},
        {kAttributeFifoTxMin.name, Number(1)},
        {kAttributeFifoTxMax.name, Number(64)},
        {kAttributeFifoTxDefault.name, Number(16)},
        {kAttributeTxFifo.name, Number(16)},
        {kAttributeTransceiverMode.name, Number(0)},
        {kAttributeMaxBaudRate.name, Number(921600)},
        {kAttributeStandard.name, Text("RS-232")},
        {kAttributePortNumberText.name, Text("Port" + std::to_string(portOnBoard))},
        {kAttributeBusType.name, Text(busType)},
        {kAttributeUartType.name, Text("16550")},
    };
}

AttributeList BoardAttributes(unsigned board, const RackShape& shape, const char* boardName) {
    if (boardName == nullptr) boardName = shape.portsPerBoard == 1 ? "Single RS-232" : "Multiport RS-232";
    // Identifier and serial number depend on the board number alone, so renaming the boards of a
    // shape changes nothing but their names. Slots run from 0 to 15 within a chassis: board 15 is
    // slot 15 of chassis 0, board 16 is slot 0 of chassis 1.
    return {
        {kAttributeUniqueId.name, Number(0x51A00000u + board)},
        {kAttributeBoardName.name, Text(boardName)},
        {kAttributeSerialNumber.name, Number(0x00C0FFEEu + board)},
        {kAttributeNumberOfPorts.name, Number(shape.portsPerBoard)},
        {kAttributeSlotNumber.name, Number(board % 16)},
        {kAttributeChassisNumber.name, Number(board / 16)},
        {kAttributeIsolation.name, Text("2 kV")},
    };
}

}  // namespace

std::string BenchRackText(const RackShape& shape, const char* boardName) {
    simserial::RackDescription rack;
    unsigned com = 1;
    for (unsigned i = 0; i < shape.builtInPorts; ++i, ++com) rack.builtInPorts.push_back({com, PortAttributes(i + 1, "isa")});
    for (unsigned board = 1; board <= shape.boards; ++board) {
        simserial::BoardDescription& described = rack.boards.emplace_back();
        described.attributes = BoardAttributes(board, shape, boardName);
        // com runs on across boards while p restarts at 1 on each. With {1, 31, 1} the built-in
        // port is COM1, board 1 has COM2 and board 31 has COM32.
        for (unsigned p = 1; p <= shape.portsPerBoard; ++p, ++com) described.ports.push_back({com, PortAttributes(p, "pci")});
    }
    return simserial::RackText(rack);
}
