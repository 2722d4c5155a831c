// The table under the board indexes: boards found in the order they were
// added, however many share one hash.
#include <gtest/gtest.h>

#include <cstdint>

#include "inventory/board_number_table.h"

namespace {

TEST(BoardNumberTable, EveryBoardUnderOneHashIsFoundFirstAmongItsEquals) {
    // One run of every board a table holds, from wherever the hash puts it.
    for (const std::uint32_t hash : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
        BoardNumberTable table;
        for (U32 board = 1; board <= kMostBoards; ++board) table.Add(hash, board);
        for (U32 board = 1; board <= kMostBoards; ++board) {
            // Boards 2k-1 and 2k stand for equal keys: the earlier one is found.
            const U32 found = table.Find(hash, [board](U32 candidate) { return (candidate + 1) / 2 == (board + 1) / 2; });
            EXPECT_EQ(found, board % 2 == 1 ? board : board - 1) << "hash " << hash;
        }
        EXPECT_EQ(table.Find(hash, [](U32) { return false; }), 0u) << "the run ends at a free slot";
    }
}

TEST(BoardNumberTable, ClearedTableFindsNothing) {
    BoardNumberTable table;
    table.Add(42, 1);
    EXPECT_EQ(table.Find(42, [](U32) { return true; }), 1u);
    table.Clear();
    EXPECT_EQ(table.Find(42, [](U32) { return true; }), 0u);
}

}  // namespace
