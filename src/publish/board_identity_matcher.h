// Matching board objects to boards by identity text during one
// reconciliation.
//
// Each board's IdentityText is widened when it is first compared, not for
// every comparison: with 255 boards and as many objects that is 255
// conversions instead of some 32 000, and a comparison first looks at the
// two texts' lengths and hashes, so that texts which differ rarely get
// compared unit by unit. It is the same conversion of the same text and the
// same exact comparison, so every match comes out as it would against a
// freshly widened text.
#pragma once

#include <array>
#include <cstdint>

#include "inventory/inventory_tables.h"

class BoardIdentityMatcher {
public:
    // The first of boards 1 to Count whose widened IdentityText equals
    // `text` exactly (every unit equal, case included, both ending at the
    // same place), or 0. No text at all is the empty text.
    U32 FirstMatch(const WideChar* text);

private:
    struct Key {
        std::uint32_t length = 0;
        std::uint32_t hash = 0;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const WideChar* text);
    // Widens the board's text on first use.
    const Key& KeyOfBoard(U32 board);

    std::array<Key, kBoardSlots> keys_{};
    std::array<std::uint8_t, kBoardSlots> widened_{};
};
