// The boards of the current enumeration by "UniqueId", so that linking a
// port to its board takes a few probes rather than a walk over the table.
#pragma once

#include "serialkiv/abi_types.h"

// Empties the index: the board table starts afresh.
void ForgetBoardUniqueIds();

// The board of boards 1 to BoardTable.Count with this "UniqueId", or 0.
U32 BoardWithUniqueId(U32 uniqueId);

// Adds a board just appended to the table, its UniqueId already written.
void NoteBoardUniqueId(U32 board);
