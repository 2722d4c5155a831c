// The search structure under the board indexes: an open-addressed table of
// board numbers (1 to 255; 0 marks a free slot) with linear probing. It has
// twice as many slots as there can be boards, so that a search meets a
// free slot after a few probes; entries are only ever added, and the
// table is emptied as a whole. Hashes are machine words, into which an
// object identifier folds a word at a time.
#pragma once

#include <array>
#include <cstdint>

#include "inventory/inventory_tables.h"

class BoardNumberTable {
public:
    void Clear() { slots_.fill(0); }

    // The first board, along the probes for `hash`, that `matches` accepts;
    // 0 when a free slot comes first.
    template <class Matches>
    U32 Find(std::uintptr_t hash, Matches&& matches) const {
        const std::uint32_t slot = FirstSlot(hash);
        const U32 board = BoardAt(slot);
        if (board == 0 || matches(board)) return board;
        return FindAfter(slot, matches);
    }

    // Find in two steps, for a search that looks at the first slot itself:
    // the first slot along the probes for `hash` and the board in it, and
    // the search from the slot after `slot` on.
    static std::uint32_t FirstSlot(std::uintptr_t hash) {
        constexpr std::uintptr_t kGoldenRatio =
            sizeof hash == 8 ? static_cast<std::uintptr_t>(0x9E3779B97F4A7C15u) : std::uintptr_t{0x9E3779B1u};
        // Fibonacci hashing: the top bits of the product depend on every
        // bit of the hash, so that neighbouring identifiers spread out.
        return static_cast<std::uint32_t>((hash * kGoldenRatio) >> (8 * sizeof hash - kSlotBits));
    }
    U32 BoardAt(std::uint32_t slot) const { return slots_[slot]; }
    template <class Matches>
    U32 FindAfter(std::uint32_t slot, Matches&& matches) const {
        for (;;) {
            slot = (slot + 1) & kSlotMask;
            const U32 board = slots_[slot];
            if (board == 0 || matches(board)) return board;
        }
    }

    // Puts `board` into the first free slot along the probes for `hash`:
    // behind every board added before under the same hash, so that Find
    // meets boards in the order they were added.
    void Add(std::uintptr_t hash, U32 board) {
        std::uint32_t slot = FirstSlot(hash);
        while (slots_[slot] != 0) slot = (slot + 1) & kSlotMask;
        slots_[slot] = static_cast<std::uint8_t>(board);
    }

private:
    static constexpr std::uint32_t kSlotBits = 9;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static_assert((1u << kSlotBits) >= 2 * kMostBoards, "the table stays at most half full");
    static_assert(kMostBoards <= UINT8_MAX, "a board number fits a slot");

    std::array<std::uint8_t, 1u << kSlotBits> slots_{};
};
