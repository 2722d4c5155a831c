#include "publish/publish_board_objects.h"

#include "diagnostics/diagnostic_notes.h"
#include "inventory/board_fields.h"
#include "publish/field_property.h"
#include "store/object_relationships.h"

namespace {

// A board object that this detection created is of no use until its
// identity text is in it, and worse: a later detection could neither match
// nor remove it, since reading that text fails, and so every detection
// after would fail. Should anything fail before the text is written, the
// object is taken out of the store again; that call's own failure leaves
// nothing more to do. The board then has no object: its Id no longer
// names the one given up.
class NewBoardObject {
public:
    NewBoardObject(const FastStorageRef& fastStorage, BoardRecord& board) : fastStorage_(fastStorage), board_(board) {}
    NewBoardObject(const NewBoardObject&) = delete;
    NewBoardObject& operator=(const NewBoardObject&) = delete;
    ~NewBoardObject() {
        if (unfinished_) {
            diagnostics::StoreCallMade({"IcwzFastStorage::RemoveObject", 0},
                                       fastStorage_->RemoveObject(unfinished_.Get()));
            board_.Id = kNoObject;
        }
    }
    void Created(const ObjectRef& object) { unfinished_ = object; }
    void IdentityWritten() { unfinished_.Reset(); }

private:
    const FastStorageRef& fastStorage_;
    BoardRecord& board_;
    ObjectRef unfinished_;
};

// The object that reconciliation matched, or a new one whose identifier
// the board takes; empty when the store gave none.
ObjectRef ObjectOfBoard(const StorageRef& storage, const FastStorageRef& fastStorage, BoardRecord& board,
                        bool matched, std::uint8_t& boardsChanged, NewBoardObject& newObject) {
    if (matched) return CheckedGetObject(fastStorage, board.Id, BoardClassId);
    boardsChanged = 1;
    ObjectRef created = CheckedCreateInstance(storage, BoardClassId);
    if (!created) return created;
    newObject.Created(created);
    board.Id = CheckedGetID(created);
    return created;
}

void WriteBoardDescription(const ObjectRef& object, const BoardRecord& board, NewBoardObject& newObject) {
    WritePublishedFields<kBoardFields>(object, board, [&newObject](PropertyId property) {
        if (property == PropBoardIdentity) newObject.IdentityWritten();
    });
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
        diagnostics::AtBoard(i, board.IdentityText);
        NewBoardObject newObject(fastStorage, board);
        const ObjectRef object = ObjectOfBoard(storage, fastStorage, board, found[i] == 1, boardsChanged, newObject);
        if (!object) return status::Fail;
        WriteBoardDescription(object, board, newObject);
        if (Failed(MoveUnderParent(ObjectRef(parent), object))) return status::Fail;
        WriteBoardFixedValues(object);
    }
    return status::Ok;
}
