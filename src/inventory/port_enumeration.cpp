#include "port_enumeration.h"

#include <cstring>
#include <iterator>

#include "board_object_index.h"
#include "board_unique_id_index.h"
#include "decimal_text.h"
#include "driver/attribute_table.h"
#include "fixed_text.h"
#include "inventory_tables.h"

namespace {

constexpr char kBuiltIn[] = "Built-In";
constexpr char kDefaultStandard[] = "RS-232";
constexpr char kNoText[] = "";
constexpr char kUniqueId[] = "UniqueId";

// The number in a port number text such as "Port17": the first four
// characters are never part of it, and a text too short to have a fifth
// character gives 0.
I32 ParsePortNumber(const char* text) { return strnlen(text, 4) < 4 ? 0 : ParseDecimal(text + 4); }

void ToUpperCase(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

// The port's own attributes, and the two texts that only decide its board.
void ReadPortAttributes(const DriverChannel& channel, PortRecord& port, char* busType, char* kivName) {
    const U32AttributeBinding numbers[] = {
        {"ForceFifoEnable", &port.ForceFifoEnable, kNotReported},
        {"FifoRxMin", &port.FifoRxMin, kNotReported},
        {"FifoRxMax", &port.FifoRxMax, kNotReported},
        {"FifoRxDefault", &port.FifoRxDefault, kNotReported},
        {"RxFIFO", &port.RxFIFO, kNotReported},
        {"FifoTxMin", &port.FifoTxMin, kNotReported},
        {"FifoTxMax", &port.FifoTxMax, kNotReported},
        {"FifoTxDefault", &port.FifoTxDefault, kNotReported},
        {"TxFIFO", &port.TxFIFO, kNotReported},
        {"TransceiverMode", &port.TransceiverMode, kNotReported},
        {"MaxBaudRate", &port.MaxBaudRate, kNotReported},
    };
    const TextAttributeBinding texts[] = {
        {"Standard", port.Standard, kDefaultStandard},
        {"VYPortNumber", port.PortNumberText, kNoText},
        {"BusType", busType, kNoText},
        {"KIV_Name", kivName, kBuiltIn},
    };
    ReadAttributeTable(channel, port.Name, numbers, std::size(numbers), texts, std::size(texts));
}

// A board's attributes, all read through the port that it was first met by.
void ReadBoardAttributes(const DriverChannel& channel, const char* portName, BoardRecord& board) {
    const U32AttributeBinding numbers[] = {
        {"SerialNumber", &board.SerialNumber, kNotReported},
        {"NumberOfPorts", &board.NumberOfPorts, 0},
        {"SlotNumber", &board.SlotNumber, kNotReported},
        {"ChassisNumber", &board.ChassisNumber, kNotReported},
    };
    const TextAttributeBinding texts[] = {
        {"KIV_Name", board.KIV_Name, kBuiltIn},
        {"Standard", board.Standard, kDefaultStandard},
        {"Isolation", board.Isolation, kNoText},
    };
    ReadAttributeTable(channel, portName, numbers, std::size(numbers), texts, std::size(texts));
}

}  // namespace

HRESULT FindOrAddBoard(const char* portName, unsigned comNumber, const char* upperCaseBusType,
                       const DriverChannel& channel) {
    U32 uniqueId = 0;
    if (!GetDriverU32(channel, portName, BareName(kUniqueId), uniqueId)) return status::Fail;

    PortRecord& port = PortTable[comNumber];
    // The first board of a table that starts afresh also starts its index.
    if (BoardTable.Count == 0) ForgetBoardUniqueIds();
    if (const U32 number = BoardWithUniqueId(uniqueId); number != 0) {
        port.Board = &BoardTable.Boards[number];
        return status::Ok;
    }
    // A 256th distinct board has no slot: the detection fails rather than
    // leave a port on a plug-in board without its board.
    if (BoardTable.Count == kMostBoards) return status::Fail;

    BoardRecord& board = BoardTable.Boards[++BoardTable.Count];
    board.UniqueId = uniqueId;
    FixedText(board.BusType).Text(upperCaseBusType);
    ReadBoardAttributes(channel, portName, board);
    FixedText(board.IdentityText).LowerHex(uniqueId).Text(board.KIV_Name);
    NoteBoardUniqueId(BoardTable.Count);
    port.Board = &board;
    return status::Ok;
}

HRESULT EnumeratePorts(const DriverChannel& channel) {
    BoardTable.Count = 0;
    MarkBoardObjectIndexStale();
    PresenceMap presence = {};
    if (!ListDriverPorts(channel, presence)) return status::Fail;

    for (unsigned com = 1; com <= kHighestComNumber; ++com) {
        PortRecord& port = PortTable[com];
        if (presence[com - 1] == 0) {
            port.Name[0] = '\0';
            continue;
        }
        FixedText(port.Name).Text("COM").Unsigned(com);
        char busType[kInventoryTextSize];
        char kivName[kInventoryTextSize];
        ReadPortAttributes(channel, port, busType, kivName);
        port.PortNumber = ParsePortNumber(port.PortNumberText);
        ToUpperCase(busType);
        if (std::strcmp(kivName, kBuiltIn) == 0) {
            port.Board = nullptr;
            continue;
        }
        if (const HRESULT hr = FindOrAddBoard(port.Name, com, busType, channel); hr != status::Ok) return hr;
    }
    return status::Ok;
}
