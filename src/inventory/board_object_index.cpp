#include "board_object_index.h"

namespace board_object_index {

BoardNumberTable boardsByObject;
IndexedBoard indexedBoards[kBoardTableEntries];
bool stale = false;

namespace {

auto IndexedAs(const ObjectId& id) {
    return [&id](U32 board) { return SameObjectId(indexedBoards[board].id, id); };
}

const IndexedBoard* Entry(U32 board) { return board != 0 ? &indexedBoards[board] : nullptr; }

}  // namespace

const IndexedBoard* FindPastFirstSlot(const ObjectId& id, std::uint32_t firstSlot) {
    // An occupied first slot proves the index current, since marking it stale empties every slot.
    if (boardsByObject.BoardAt(firstSlot) != 0) return Entry(boardsByObject.FindAfter(firstSlot, IndexedAs(id)));
    if (!stale) return nullptr;
    IndexBoardObjects();
    // Find looks at the first slot again, which FindAfter would skip: the rebuild may just have
    // filled it.
    return Entry(boardsByObject.Find(HashOf(id), IndexedAs(id)));
}

}  // namespace board_object_index

using namespace board_object_index;

void MarkBoardObjectIndexStale() {
    boardsByObject.Clear();
    stale = true;
}

void IndexBoardObjects() noexcept {
    boardsByObject.Clear();
    // A board without a readable unique identifier, or with no object of
    // its own yet, takes no part in the order; of boards with one
    // identifier the first is the one found.
    for (U32 board = 1; board <= BoardTable.Count; ++board) {
        const BoardRecord& record = BoardTable.Boards[board];
        if (record.UniqueId == kNotReported || !NamesAnObject(record.Id)) continue;
        const std::uintptr_t hash = HashOf(record.Id);
        if (boardsByObject.Find(hash, IndexedAs(record.Id)) != 0) continue;
        indexedBoards[board] = {record.Id, OrderKeyOf(record)};
        boardsByObject.Add(hash, board);
    }
    stale = false;
}
