#include "publish/reconcile_board_objects.h"

#include "inventory/inventory_tables.h"
#include "publish/widen_text.h"
#include "store/object_relationships.h"

namespace {

// Every character equal, case included, and both ending at the same place.
// A host that handed out no text gave the empty text.
bool SameWideText(const WideChar* a, const WideChar* b) {
    static constexpr WideChar kEmpty[] = {0};
    if (a == nullptr) a = kEmpty;
    for (; *a == *b; ++a, ++b) {
        if (*a == 0) return true;
    }
    return false;
}

// The first board whose identity text the object carries, or 0. The text
// goes back to the host whether it matched or not.
U32 MatchingBoard(const ObjectRef& object) {
    const HostText identity(CheckedGetString(object, PropBoardIdentity));
    for (U32 i = 1; i <= BoardTable.Count; ++i) {
        if (SameWideText(identity.Get(), WideFieldText(BoardTable.Boards[i].IdentityText).c_str())) return i;
    }
    return 0;
}

}  // namespace

HRESULT ReconcileBoardObjects(const StorageRef& storage, const FastStorageRef& fastStorage,
                              std::uint8_t& boardsChanged, FoundFlags& found) {
    const ObjectQueryRef query = CheckedCreateObjectQuery(storage, BoardClassId);
    const EnumObjectRef boardObjects = CheckedEnumObjects(fastStorage, query);
    for (;;) {
        ObjectRef object;
        U32 fetched = 0;
        if (CheckedNext(boardObjects, object, fetched) != status::Ok) return status::Ok;

        if (const U32 board = MatchingBoard(object); board != 0) {
            found[board] = 1;
            BoardTable.Boards[board].Id = CheckedGetID(object);
            continue;
        }
        boardsChanged = 1;
        const HRESULT unlinked = UnlinkAll(object, Rethrow::Yes);
        if (Failed(unlinked)) return unlinked;
        CheckedRemoveObject(fastStorage, object);
    }
}
