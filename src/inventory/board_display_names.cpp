#include "board_display_names.h"

#include "fixed_text.h"
#include "inventory_tables.h"

// The name and where the board sits: chassis and slot, the slot alone, or
// the serial number when there is no slot. A name that does not fit the
// field is cut to its 63 characters.
HRESULT BuildBoardDisplayNames() {
    for (U32 number = 1; number <= BoardTable.Count; ++number) {
        BoardRecord& board = BoardTable.Boards[number];
        char* name = board.DisplayName;
        constexpr auto size = sizeof board.DisplayName;
        const auto slot = static_cast<int>(static_cast<I32>(board.SlotNumber));
        const auto chassis = static_cast<int>(static_cast<I32>(board.ChassisNumber));
        if (board.SlotNumber != kNotReported && board.ChassisNumber != kNotReported) {
            FormatFixedText(name, size, "%s (Chassis %d, Slot %d)", board.KIV_Name, chassis, slot);
        } else if (board.SlotNumber != kNotReported) {
            FormatFixedText(name, size, "%s (Slot %d)", board.KIV_Name, slot);
        } else if (board.SerialNumber != kNotReported) {
            FormatFixedText(name, size, "%s (SN:%X)", board.KIV_Name, static_cast<unsigned>(board.SerialNumber));
        } else {
            FormatFixedText(name, size, "%s", board.KIV_Name);
        }
    }
    return status::Ok;
}
