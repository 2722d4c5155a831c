// The two texts by which the module names a board in the store, composed
// from what the driver reported through the board's first port. The tools
// that predict a detection compose them here too, so that they name a
// board as the module does.
#pragma once

#include <cstddef>

#include "contract/bounded_text.h"
#include "serialkiv/abi_types.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/serial_driver.h"

// Each file that composes them has a copy of its own (internal linkage),
// which the compiler folds into its one caller as it did before the
// composition moved here.

// A text as the module keeps it: at most 63 bytes and a terminator.
using KeptTextField = char[SK_SERIAL_TEXT_SIZE];

// Where a board sits, as reported: each SK_ATTRIBUTE_NOT_REPORTED when the
// driver did not answer.
struct BoardPlace {
    U32 chassisNumber;
    U32 slotNumber;
    U32 serialNumber;
};

// The key by which detections match a board to its object: the UniqueId in
// lower-case hexadecimal, then the KIV_Name, cut to the field. Gives the
// text's length.
static inline std::size_t ComposeIdentityText(KeptTextField& identity, U32 uniqueId, const KeptTextField& kivName) {
    return BoundedText(identity).Hex<LetterCase::Lower>(uniqueId).Text(kivName, sizeof kivName - 1).Length();
}

// The name for the host's user interface: the KIV_Name and where the board
// sits, chassis and slot, the slot alone, or else the serial number. Chassis
// and slot are signed, as the host shows them; a name that does not fit the
// field is cut to its 63 characters.
static inline void ComposeDisplayName(KeptTextField& name, const KeptTextField& kivName, const BoardPlace& place) {
    BoundedText text(name);
    text.Text(kivName, sizeof kivName - 1);
    const auto slot = static_cast<I32>(place.slotNumber);
    const auto chassis = static_cast<I32>(place.chassisNumber);
    if (place.slotNumber != SK_ATTRIBUTE_NOT_REPORTED && place.chassisNumber != SK_ATTRIBUTE_NOT_REPORTED) {
        text.Text(" (Chassis ").Decimal(chassis).Text(", Slot ").Decimal(slot).Text(")");
    } else if (place.slotNumber != SK_ATTRIBUTE_NOT_REPORTED) {
        text.Text(" (Slot ").Decimal(slot).Text(")");
    } else if (place.serialNumber != SK_ATTRIBUTE_NOT_REPORTED) {
        text.Text(" (SN:").Hex<LetterCase::Upper>(place.serialNumber).Text(")");
    }
}
