#include "board_unique_id_index.h"

#include "board_number_table.h"
#include "inventory_tables.h"

namespace {

// Static like the table it mirrors; enumerations never run at once.
BoardNumberTable boardsByUniqueId;

}  // namespace

void ForgetBoardUniqueIds() { boardsByUniqueId.Clear(); }

U32 BoardWithUniqueId(U32 uniqueId) {
    return boardsByUniqueId.Find(uniqueId, [uniqueId](U32 board) {
        return board <= BoardTable.Count && BoardTable.Boards[board].UniqueId == uniqueId;
    });
}

void NoteBoardUniqueId(U32 board) { boardsByUniqueId.Add(BoardTable.Boards[board].UniqueId, board); }
