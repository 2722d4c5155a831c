#include "board_display_names.h"

#include "contract/board_texts.h"
#include "inventory_tables.h"

HRESULT BuildBoardDisplayNames() {
    for (U32 number = 1; number <= BoardTable.Count; ++number) {
        BoardRecord& board = BoardTable.Boards[number];
        ComposeDisplayName(board.DisplayName, board.KIV_Name,
                           {board.ChassisNumber, board.SlotNumber, board.SerialNumber});
    }
    return status::Ok;
}
