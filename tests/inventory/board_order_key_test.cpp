// The board order on two boards' keys, at the edges of what a chassis, a
// slot and a unique identifier can hold.
#include <gtest/gtest.h>

#include <string>

#include "inventory/board_order_key.h"

namespace {

struct Board {
    U32 chassis;
    U32 slot;
    U32 uniqueId;
};

BoardRecord Record(const Board& board) {
    BoardRecord record{};
    record.ChassisNumber = board.chassis;
    record.SlotNumber = board.slot;
    record.UniqueId = board.uniqueId;
    return record;
}

std::string Shown(const Board& board) {
    return std::to_string(board.chassis) + "/" + std::to_string(board.slot) + "/" + std::to_string(board.uniqueId);
}

TEST(BoardOrderKey, SecondIsGreaterByLocationWhenBothHaveOneElseByIdentifierHalves) {
    constexpr U32 kNone = kNotReported;
    struct Case {
        Board a;
        Board b;
        bool greater;
    };
    const Case cases[] = {
        // The chassis decides over any slot, across the top bit.
        {{0x7FFFFFFF, 9, 1}, {0x80000000, 0, 0}, true},
        {{0x80000000, 0, 0}, {0x7FFFFFFF, 9, 1}, false},
        {{3, 0xFFFFFFFE, 0}, {3, 0, 0}, false},
        {{3, 0, 0}, {3, 0xFFFFFFFE, 0}, true},
        // The greatest location that can be reported is still a location.
        {{0xFFFFFFFE, 0xFFFFFFFE, 0}, {0, 0, 1}, false},
        {{0, 0, 1}, {0xFFFFFFFE, 0xFFFFFFFE, 0}, true},
        {{4, 4, 0x00010005}, {4, 4, 0x00010003}, false},  // one place
        // Either half of a location missing on either side: by identifier.
        {{1, 1, 0x00010005}, {kNone, 0, 0x00010003}, true},
        {{1, 1, 0x00010003}, {0, kNone, 0x00010005}, false},
        {{kNone, 7, 0x00010005}, {2, 2, 0x00010003}, true},
        {{kNone, kNone, 0x00010000}, {kNone, kNone, 0x0001FFFF}, false},
        {{kNone, kNone, 0x0001FFFF}, {kNone, kNone, 0x00010000}, true},
        {{kNone, kNone, 0x7FFF0000}, {kNone, kNone, 0x80000000}, true},
        {{kNone, kNone, 0x80000000}, {kNone, kNone, 0x7FFFFFFF}, false},
        {{kNone, kNone, 0x00020000}, {kNone, kNone, 0x00020000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.a) + " then " + Shown(c.b));
        EXPECT_EQ(SecondBoardIsGreater(OrderKeyOf(Record(c.a)), OrderKeyOf(Record(c.b))), c.greater);
    }
}

}  // namespace
