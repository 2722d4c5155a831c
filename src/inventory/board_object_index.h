// Which board a board object stands for, for the queries that the host
// asks with objects in hand. The index is made from the board table as a
// detection leaves it, whether the detection went through or stopped on
// the way, and answers as a walk over boards 1 to BoardTable.Count would.
#pragma once

#include <cstdint>
#include <cstring>

#include "inventory/board_number_table.h"
#include "inventory/board_order_key.h"
#include "inventory/inventory_tables.h"
#include "serialkiv/abi_types.h"

// The board table is being rewritten: the index no longer describes it.
void MarkBoardObjectIndexStale();

// Makes the index from the table as it stands.
void IndexBoardObjects() noexcept;

// The first probe of a lookup is made here, with the index it reads: the
// board order makes two lookups in every call, which calls into another
// unit would cost more than the lookups themselves.
namespace board_object_index {

// An indexed board as the index was made: its object, and its order key.
struct IndexedBoard {
    ObjectId id;
    BoardOrderKey order;
};

// Static like the table they mirror, and like it written only by
// IndexBoardObjects and MarkBoardObjectIndexStale; the queries read them.
// A stale index is empty, so that only a search that finds nothing in the
// first slot needs to ask whether it is.
extern BoardNumberTable boardsByObject;
extern IndexedBoard indexedBoards[kBoardTableEntries];
extern bool stale;

// The identifier a machine word at a time, the first word added last: the
// hash stays linear in each word, so that identifiers numbered one after
// another, as stores hand them out, spread over the slots without meeting.
inline std::uintptr_t HashOf(const ObjectId& id) {
    using Word = std::uintptr_t;
    constexpr Word kMultiplier = sizeof(Word) == 8 ? static_cast<Word>(0x9E3779B97F4A7C15u) : Word{0x9E3779B1u};
    Word words[sizeof id / sizeof(Word)];
    static_assert(sizeof words == sizeof id);
    std::memcpy(words, &id, sizeof id);
    Word hash = 0;
    for (std::size_t i = sizeof id / sizeof(Word); i-- > 0;) hash = hash * kMultiplier + words[i];
    return hash;
}

// The lookup past a first slot that did not hold the board of `id`.
const IndexedBoard* FindPastFirstSlot(const ObjectId& id, std::uint32_t firstSlot);

inline const IndexedBoard* Find(const ObjectId& id) {
    const std::uint32_t slot = BoardNumberTable::FirstSlot(HashOf(id));
    const U32 board = boardsByObject.BoardAt(slot);
    if (board != 0 && SameObjectId(indexedBoards[board].id, id)) return &indexedBoards[board];
    return FindPastFirstSlot(id, slot);
}

}  // namespace board_object_index

// The first of boards 1 to BoardTable.Count whose Id is `id`, leaving out
// boards whose "UniqueId" was not reported and boards without an object;
// 0 for none. The index is made
// first when it is stale, for a table filled outside a detection.
inline U32 BoardOfObject(const ObjectId& id) {
    const board_object_index::IndexedBoard* found = board_object_index::Find(id);
    return found != nullptr ? static_cast<U32>(found - board_object_index::indexedBoards) : 0;
}

// The order key of that board, as the board stood when the index was made;
// none for none.
inline const BoardOrderKey* OrderKeyOfObject(const ObjectId& id) {
    const board_object_index::IndexedBoard* found = board_object_index::Find(id);
    return found != nullptr ? &found->order : nullptr;
}

// At the end of the scope that rewrites the table, on every path out of it.
class BoardObjectIndexRefresh {
public:
    BoardObjectIndexRefresh() = default;
    BoardObjectIndexRefresh(const BoardObjectIndexRefresh&) = delete;
    BoardObjectIndexRefresh& operator=(const BoardObjectIndexRefresh&) = delete;
    ~BoardObjectIndexRefresh() { IndexBoardObjects(); }
};
