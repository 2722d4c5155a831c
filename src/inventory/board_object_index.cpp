#include "board_object_index.h"

#include <cstring>

#include "board_number_table.h"
#include "inventory_tables.h"

namespace {

// Static like the table it mirrors, and like it written only by a
// detection; the queries read it.
BoardNumberTable boardsByObject;
bool stale = false;

std::uint32_t HashOf(const ObjectId& id) {
    std::uint32_t words[4];
    static_assert(sizeof words == sizeof id);
    std::memcpy(words, &id, sizeof id);
    return words[0] ^ (words[1] * 0x85EBCA6Bu) ^ (words[2] * 0xC2B2AE35u) ^ (words[3] * 0x27D4EB2Fu);
}

U32 Find(const ObjectId& id) {
    return boardsByObject.Find(HashOf(id), [&id](U32 board) { return SameObjectId(BoardTable.Boards[board].Id, id); });
}

}  // namespace

void MarkBoardObjectIndexStale() { stale = true; }

void IndexBoardObjects() noexcept {
    boardsByObject.Clear();
    // A board without a readable unique identifier takes no part in the
    // order; of boards with one identifier the first is the one found.
    for (U32 board = 1; board <= BoardTable.Count; ++board) {
        const BoardRecord& record = BoardTable.Boards[board];
        if (record.UniqueId == kNotReported || Find(record.Id) != 0) continue;
        boardsByObject.Add(HashOf(record.Id), board);
    }
    stale = false;
}

U32 BoardOfObject(const ObjectId& id) {
    if (stale) IndexBoardObjects();
    return Find(id);
}
