// The host's user-interface questions, answered from the inventory of the
// last detection: which board carries a port, a port's maximum baud rate and
// label, and the order of two boards or two ports.
#include <cstring>

#include "diagnostics/diagnostic_notes.h"
#include "inventory/board_object_index.h"
#include "inventory/decimal_text.h"
#include "inventory/inventory_tables.h"
#include "serialkiv/serialkiv.h"
#include "serialkiv/identifiers.h"
#include "contract/bounded_text.h"

namespace {

constexpr char kComPrefix[] = "COM";
constexpr std::size_t kComPrefixLength = sizeof kComPrefix - 1;

bool HasComPrefixAt(const char* name, std::size_t position) {
    return name != nullptr && name[position] == kComPrefix[position];
}

// A port that the last detection found, with its board when it has one. A
// name outside the table, an absent port and a board link beyond the
// current board count all make an unknown port.
struct KnownPort {
    const PortRecord* port = nullptr;
    const BoardRecord* board = nullptr;
};

// Enumeration links a port to one of boards 1 to 255, never to slot 0: a
// link is current while it does not lie beyond board Count.
bool BoardIsCurrent(const BoardRecord* board) {
    return board == nullptr || board <= &BoardTable.Boards[BoardTable.Count];
}

KnownPort LookUpPort(const char* nameAfterPrefix) {
    const std::int64_t number = ParseShortDecimal(nameAfterPrefix);
    if (number < 0 || number > static_cast<std::int64_t>(kHighestComNumber)) return {};
    const PortRecord& port = PortTable[number];
    if (port.Name[0] == '\0' || !BoardIsCurrent(port.Board)) return {};
    return {&port, port.Board};
}

bool PassesComTest(const char* name) {
    for (std::size_t i = 0; i < kComPrefixLength; ++i)
        if (!HasComPrefixAt(name, i)) return false;
    return true;
}

}  // namespace

// The user interface asks this of every port it lists: the lookup is made
// in its body, without a call.
extern "C" [[gnu::flatten]] HRESULT SK_STDCALL SerialKiv_PortFindBoard(std::uintptr_t, const char* port,
                                                                      ObjectId* boardId,
                                                      ObjectId* boardClass) {
    if (!PassesComTest(port)) return status::Fail;
    const KnownPort known = LookUpPort(port + kComPrefixLength);
    // A board that no detection has published names no object yet.
    if (known.board == nullptr || !NamesAnObject(known.board->Id)) return status::Fail;
    if (boardId == nullptr || boardClass == nullptr) return status::Pointer;
    *boardId = known.board->Id;
    *boardClass = BoardClassId;
    return status::Ok;
}

extern "C" HRESULT SK_STDCALL SerialKiv_PortGetInfo(std::uintptr_t, const char* port, U32* maxBaudRate,
                                                    U32 labelSize, char* label) {
    if (!PassesComTest(port)) return status::Fail;
    if (maxBaudRate == nullptr || (label == nullptr && labelSize > 0)) return status::Pointer;
    const KnownPort known = LookUpPort(port + kComPrefixLength);
    *maxBaudRate = known.port != nullptr ? known.port->MaxBaudRate : 0;

    char text[sizeof "Port -2147483648"];  // the longest label
    BoundedText composed(text);
    if (known.board != nullptr) composed.Text("Port ").Decimal(known.port->PortNumber);
    const std::size_t length = composed.Length();
    // A buffer too small keeps what it held: hosts may rely on that.
    if (labelSize >= length + 1) std::memcpy(label, text, length + 1);
    return status::Ok;
}

namespace {

// Whether the comparison tells diagnostics of its work. The comparison is
// made for thousands of pairs while the host sorts: with the setting found
// unset, its notes are not even tested for.
enum class Noted : bool { No, Yes };

// A board object's identifier; false when there is no object or its GetID fails.
template <Noted noted>
bool IdentifierOf(IcwzObject* board, ObjectId& id) {
    constexpr diagnostics::StoreCallSite kGetId{"IcwzObject::GetID", 0};
    if (board == nullptr) return false;
    const HRESULT result = board->GetID(&id);
    if constexpr (noted == Noted::Yes) diagnostics::StoreCallMade(kGetId, result);
    return !Failed(result);
}

// With notes, `operation` is the call's diagnosed operation, told of an
// object that is no detected board; without, it is not looked at.
template <Noted noted>
std::uint8_t CompareBoards(IcwzObject* a, IcwzObject* b, [[maybe_unused]] diagnostics::Operation* operation) {
    ObjectId idA{};
    ObjectId idB{};
    if constexpr (noted == Noted::Yes) diagnostics::AtItem("first board object", 0);
    if (!IdentifierOf<noted>(a, idA)) return 1;
    if constexpr (noted == Noted::Yes) diagnostics::AtItem("second board object", 0);
    if (!IdentifierOf<noted>(b, idB)) return 1;

    // A board without a readable unique identifier, or without an object,
    // is never found: it takes no part in the order.
    const BoardOrderKey* keyA = OrderKeyOfObject(idA);
    if (keyA == nullptr) {
        if constexpr (noted == Noted::Yes) operation->NoteAmiss("first board object no detected board");
        return 0;
    }
    const BoardOrderKey* keyB = OrderKeyOfObject(idB);
    if (keyB == nullptr) {
        if constexpr (noted == Noted::Yes) operation->NoteAmiss("second board object no detected board");
        return 0;
    }
    return SecondBoardIsGreater(*keyA, *keyB) ? 1 : 0;
}

// A host's sort makes thousands of these calls: a line is written only for
// a call that finds something amiss, and for every call under "verbose:".
[[gnu::cold, gnu::noinline]] std::uint8_t CompareBoardsDiagnosed(IcwzObject* a, IcwzObject* b) {
    diagnostics::Operation operation("SerialKiv_IsSecondBoardGreater", diagnostics::Step::BoardOrder);
    if (!operation) return CompareBoards<Noted::No>(a, b, nullptr);
    operation.QuietUnlessAmiss();
    if (a == nullptr) operation.NoteAmiss("no first board object");
    if (b == nullptr) operation.NoteAmiss("no second board object");
    return operation.Answered(CompareBoards<Noted::Yes>(a, b, &operation));
}

}  // namespace

extern "C" std::uint8_t SK_STDCALL SerialKiv_IsSecondBoardGreater(IcwzObject* a, IcwzObject* b) {
    if (SettingToBeRead(SettingReading::WhileLastSeenSet)) [[unlikely]]
        return CompareBoardsDiagnosed(a, b);
    return CompareBoards<Noted::No>(a, b, nullptr);
}

extern "C" std::uint8_t SK_STDCALL SerialKiv_IsSecondPortGreater(std::uintptr_t, const char* a, const char* b) {
    for (std::size_t i = 0; i < kComPrefixLength; ++i)
        if (!HasComPrefixAt(a, i) || !HasComPrefixAt(b, i)) return 0;
    const KnownPort portA = LookUpPort(a + kComPrefixLength);
    const KnownPort portB = LookUpPort(b + kComPrefixLength);
    if (portA.port == nullptr || portB.port == nullptr) return 0;
    return static_cast<U32>(portB.port->PortNumber) > static_cast<U32>(portA.port->PortNumber) ? 1 : 0;
}
