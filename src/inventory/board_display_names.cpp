#include "board_display_names.h"

#include "inventory_tables.h"
#include "text/bounded_text.h"

// The name and where the board sits: chassis and slot, the slot alone, or
// the serial number when there is no slot. A name that does not fit the
// field is cut to its 63 characters.
HRESULT BuildBoardDisplayNames() {
    for (U32 number = 1; number <= BoardTable.Count; ++number) {
        BoardRecord& board = BoardTable.Boards[number];
        BoundedText name(board.DisplayName);
        name.Text(board.KIV_Name, sizeof board.KIV_Name - 1);
        const auto slot = static_cast<I32>(board.SlotNumber);
        const auto chassis = static_cast<I32>(board.ChassisNumber);
        if (board.SlotNumber != kNotReported && board.ChassisNumber != kNotReported) {
            name.Text(" (Chassis ").Decimal(chassis).Text(", Slot ").Decimal(slot).Text(")");
        } else if (board.SlotNumber != kNotReported) {
            name.Text(" (Slot ").Decimal(slot).Text(")");
        } else if (board.SerialNumber != kNotReported) {
            name.Text(" (SN:").Hex<LetterCase::Upper>(board.SerialNumber).Text(")");
        }
    }
    return status::Ok;
}
