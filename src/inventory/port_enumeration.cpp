#include "port_enumeration.h"

#include <cstring>

#include "base/return_unless_ok.h"
#include "contract/board_texts.h"
#include "diagnostics/diagnostic_notes.h"
#include "inventory/board_fields.h"
#include "inventory/board_object_index.h"
#include "inventory/board_unique_id_index.h"
#include "inventory/decimal_text.h"
#include "inventory/port_fields.h"
#include "inventory/record_reads.h"
#include "contract/bounded_text.h"
#include "contract/port_names.h"

namespace {

// The number in a port number text such as "Port17": the first four
// characters are never part of it, and a text too short to have a fifth
// character gives 0.
I32 ParsePortNumber(const char* text) {
    for (int i = 0; i < 4; ++i)
        if (text[i] == '\0') return 0;
    return ParseShortDecimal(text + 4);
}

void ToUpperCase(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

// The port's own fields, and the two texts that only decide its board.
void ReadPortAttributes(const DriverChannel& channel, PortRecord& port, char (&busType)[SK_SERIAL_TEXT_SIZE],
                        char (&kivName)[SK_SERIAL_TEXT_SIZE]) {
    const TextRead boardTexts[] = {
        {&kPortBusType.name.field, &busType, kPortBusType.missing},
        {&kPortBoardName.name.field, &kivName, kPortBoardName.missing},
    };
    ReadRecordFields<kPortFields>(channel, port.Name, port, boardTexts);
}

// The identity text of the board just read into its slot. The slot's Id
// named the object of the board that held the slot before: a board of
// another identity must not answer with it, should publication not come to
// write its own. The same board in the same slot keeps its Id.
void TakeIdentityText(BoardRecord& board) {
    KeptTextField identity;
    const std::size_t length = ComposeIdentityText(identity, board.UniqueId, board.KIV_Name);
    if (std::strcmp(identity, board.IdentityText) != 0) board.Id = kNoObject;
    std::memcpy(board.IdentityText, identity, length + 1);
}

}  // namespace

HRESULT FindOrAddBoard(const char* portName, unsigned comNumber, const char (&upperCaseBusType)[SK_SERIAL_TEXT_SIZE],
                       const DriverChannel& channel) {
    U32 uniqueId = 0;
    if (!GetDriverU32(channel, portName, kBoardKeyAttribute.Input(), uniqueId)) return status::Fail;

    PortRecord& port = PortTable[comNumber];
    // The first board of a table that starts afresh also starts its index.
    if (BoardTable.Count == 0) ForgetBoardUniqueIds();
    if (const U32 number = BoardWithUniqueId(uniqueId); number != 0) {
        port.Board = &BoardTable.Boards[number];
        return status::Ok;
    }
    // A 256th distinct board has no slot: the detection fails rather than
    // leave a port on a plug-in board without its board.
    if (BoardTable.Count == kMostBoards) {
        diagnostics::Failure("a board beyond the most the table holds,", kMostBoards, status::Fail);
        return status::Fail;
    }

    BoardRecord& board = BoardTable.Boards[++BoardTable.Count];
    board.UniqueId = uniqueId;
    std::memcpy(board.BusType, upperCaseBusType, sizeof board.BusType);
    ReadRecordFields<kBoardFields>(channel, portName, board);
    TakeIdentityText(board);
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
        BoundedText(port.Name).Text(kPortNamePrefix).Decimal(com);
        diagnostics::AtPort(port.Name);
        char busType[SK_SERIAL_TEXT_SIZE];
        char kivName[SK_SERIAL_TEXT_SIZE];
        ReadPortAttributes(channel, port, busType, kivName);
        port.PortNumber = ParsePortNumber(port.PortNumberText);
        ToUpperCase(busType);
        if (std::strcmp(kivName, SK_BUILT_IN_BOARD_NAME) == 0) {
            port.Board = nullptr;
            continue;
        }
        SK_RETURN_UNLESS_OK(FindOrAddBoard(port.Name, com, busType, channel));
    }
    return status::Ok;
}
