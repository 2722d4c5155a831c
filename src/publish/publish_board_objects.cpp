#include "publish/publish_board_objects.h"

#include "inventory/inventory_tables.h"
#include "publish/text_property.h"
#include "store/object_relationships.h"

namespace {

// The object that reconciliation matched, or a new one whose identifier
// the board takes; empty when the store gave none.
ObjectRef ObjectOfBoard(const StorageRef& storage, const FastStorageRef& fastStorage, BoardRecord& board,
                        bool matched, std::uint8_t& boardsChanged) {
    if (matched) return CheckedGetObject(fastStorage, board.Id, BoardClassId);
    boardsChanged = 1;
    ObjectRef created = CheckedCreateInstance(storage, BoardClassId);
    if (created) board.Id = CheckedGetID(created);
    return created;
}

void WriteBoardDescription(const ObjectRef& object, const BoardRecord& board) {
    SetTextProperty(object, PropBoardName, board.DisplayName);
    SetTextProperty(object, PropBoardIdentity, board.IdentityText);
    SetTextProperty(object, PropBoardStandard, board.Standard);
    SetTextProperty(object, PropIsolation, board.Isolation);
    SetTextProperty(object, PropBusType, board.BusType);
    CheckedSetU32(object, PropSerialNumber, board.SerialNumber);
    CheckedSetU32(object, PropSlotNumber, board.SlotNumber);
    CheckedSetU32(object, PropNumberOfPorts, board.NumberOfPorts);
}

// The same on every board object; what they mean is the host's.
void WriteBoardFixedValues(const ObjectRef& object) {
    CheckedSetI32(object, PropBoardFixedI32Zero, 0);
    CheckedSetI32(object, PropBoardFixedI32One, 1);
    CheckedSetU32(object, PropBoardFixedU32One, 1);
}

}  // namespace

HRESULT PublishBoardObjects(const StorageRef& storage, const FastStorageRef& fastStorage, IcwzObject* parent,
                            const FoundFlags& found, std::uint8_t& boardsChanged) {
    for (U32 i = 1; i <= BoardTable.Count; ++i) {
        BoardRecord& board = BoardTable.Boards[i];
        const ObjectRef object = ObjectOfBoard(storage, fastStorage, board, found[i] == 1, boardsChanged);
        if (!object) return status::Fail;
        WriteBoardDescription(object, board);
        if (Failed(MoveUnderParent(ObjectRef(parent), object))) return status::Fail;
        WriteBoardFixedValues(object);
    }
    return status::Ok;
}
