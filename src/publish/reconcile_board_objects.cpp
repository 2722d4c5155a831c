#include "publish/reconcile_board_objects.h"

#include "diagnostics/diagnostic_notes.h"
#include "inventory/inventory_tables.h"
#include "publish/board_identity_matcher.h"
#include "store/object_relationships.h"

namespace {

// The first board whose identity text the object carries, or 0. The text
// goes back to the host whether it matched or not; from here on the lines
// name the object by it.
U32 MatchingBoard(const ObjectRef& object, BoardIdentityMatcher& identities) {
    const HostText identity = CheckedGetString(object, PropBoardIdentity);
    diagnostics::AtItem("board object", 0, identity.Get());
    return identities.FirstMatch(identity.Get());
}

}  // namespace

HRESULT ReconcileBoardObjects(const StorageRef& storage, const FastStorageRef& fastStorage,
                              std::uint8_t& boardsChanged, FoundFlags& found) {
    const ObjectQueryRef query = CheckedCreateObjectQuery(storage, BoardClassId);
    const EnumObjectRef boardObjects = CheckedEnumObjects(fastStorage, query);
    BoardIdentityMatcher identities;
    for (U32 walked = 1;; ++walked) {
        diagnostics::AtItem("board object", walked);
        ObjectRef object;
        U32 fetched = 0;
        if (CheckedNext(boardObjects, object, fetched) != status::Ok) return status::Ok;

        if (const U32 board = MatchingBoard(object, identities); board != 0) {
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
