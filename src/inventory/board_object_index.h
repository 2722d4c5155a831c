// Which board a board object stands for, for the queries that the host
// asks with objects in hand. The index is made from the board table as a
// detection leaves it, whether the detection went through or stopped on
// the way, and answers as a walk over boards 1 to BoardTable.Count would.
#pragma once

#include "serialkiv/abi_types.h"

// The board table is being rewritten: the index no longer describes it.
void MarkBoardObjectIndexStale();

// Makes the index from the table as it stands.
void IndexBoardObjects() noexcept;

// The first of boards 1 to BoardTable.Count whose Id is `id`, leaving out
// boards whose "UniqueId" was not reported; 0 for none. The index is made
// first when it is stale, for a table filled outside a detection.
U32 BoardOfObject(const ObjectId& id);

// At the end of the scope that rewrites the table, on every path out of it.
class BoardObjectIndexRefresh {
public:
    BoardObjectIndexRefresh() = default;
    BoardObjectIndexRefresh(const BoardObjectIndexRefresh&) = delete;
    BoardObjectIndexRefresh& operator=(const BoardObjectIndexRefresh&) = delete;
    ~BoardObjectIndexRefresh() { IndexBoardObjects(); }
};
