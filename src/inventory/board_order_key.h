// The order in which the host sorts board objects: by location when both
// boards have one; otherwise the upper halves of the unique identifiers
// ascending and, within one upper half, the lower halves descending. Each
// board comes down to two numbers, worked out once when the board object
// index is made, so that comparing two boards is comparing numbers.
#pragma once

#include <cstdint>

#include "inventory/inventory_tables.h"

struct BoardOrderKey {
    // The chassis in the upper half, the slot in the lower: ascending as
    // locations are; kNoLocation when either was not reported.
    std::uint64_t location;
    // The unique identifier with its lower half inverted: ascending as the
    // order without locations is.
    U32 identifier;
};

// Above every location: a reported chassis or slot is below kNotReported.
inline constexpr std::uint64_t kNoLocation = ~std::uint64_t{0};

inline BoardOrderKey OrderKeyOf(const BoardRecord& board) {
    constexpr U32 kLowerHalf = 0xFFFFu;
    const bool located = board.ChassisNumber != kNotReported && board.SlotNumber != kNotReported;
    return {located ? (std::uint64_t{board.ChassisNumber} << 32) | board.SlotNumber : kNoLocation,
            board.UniqueId ^ kLowerHalf};
}

inline bool SecondBoardIsGreater(const BoardOrderKey& a, const BoardOrderKey& b) {
    if (a.location != kNoLocation && b.location != kNoLocation) return b.location > a.location;
    return b.identifier > a.identifier;
}
