// Board objects matched to boards by identity text: the first board whose
// widened text is exactly the object's, whatever the lengths and hashes
// that the comparison looks at first say.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "inventory/inventory_tables.h"
#include "publish/board_identity_matcher.h"

namespace {

void SetBoards(std::initializer_list<const char*> identities) {
    BoardTable.Count = 0;
    for (const char* identity : identities) {
        BoardRecord& board = BoardTable.Boards[++BoardTable.Count];
        std::strncpy(board.IdentityText, identity, sizeof board.IdentityText - 1);
        board.IdentityText[sizeof board.IdentityText - 1] = '\0';
    }
}

// The text in the store's wide type, whichever it is here; none for null.
U32 FirstMatch(const char16_t* text) {
    if (text == nullptr) return BoardIdentityMatcher().FirstMatch(nullptr);
    const std::u16string units(text);
    const std::basic_string<WideChar> wide(units.begin(), units.end());
    return BoardIdentityMatcher().FirstMatch(wide.c_str());
}

// "2364c81cBoard" and "efe8b56eBoard" have the same length and the same
// FNV-1a hash.
TEST(BoardIdentityMatcher, TheFirstBoardWithExactlyTheTextMatches) {
    SetBoards({"2364c81cBoard", "efe8b56eBoard", "abcdBoard", "abcdBoard", ""});
    struct Case {
        const char16_t* text;
        U32 board;
    };
    for (const Case& c : {Case{u"efe8b56eBoard", 2}, Case{u"2364c81cBoard", 1}, Case{u"abcdBoard", 3},
                          Case{u"ABCDBoard", 0}, Case{u"abcdBoar", 0}, Case{u"abcdBoard ", 0}, Case{u"", 5},
                          Case{nullptr, 5}}) {
        EXPECT_EQ(FirstMatch(c.text), c.board) << (c.text ? std::u16string(c.text).size() : 0u);
    }
}

// Texts that differ only after their first units, as a board's unique
// identifier with its old and new name, and texts of the longest length.
TEST(BoardIdentityMatcher, TextsAlikeInTheirFirstUnitsAreToldApart) {
    const std::string longest = "51a00001" + std::string(55, 'n');
    SetBoards({"51a00001Old", "51a00001New", "51a00001", longest.c_str()});
    const std::u16string longestWide(longest.begin(), longest.end());
    struct Case {
        std::u16string text;
        U32 board;
    };
    for (const Case& c : {Case{u"51a00001New", 2}, Case{u"51a00001Old", 1}, Case{u"51a00001", 3},
                          Case{u"51a00001Ne", 0}, Case{longestWide, 4}, Case{longestWide + u"n", 0}}) {
        EXPECT_EQ(FirstMatch(c.text.c_str()), c.board) << c.text.size();
    }
}

TEST(BoardIdentityMatcher, NoBoardsMatchNothing) {
    SetBoards({});
    EXPECT_EQ(FirstMatch(u""), 0u);
    EXPECT_EQ(FirstMatch(nullptr), 0u);
}

#if !defined(_WIN32)
// In the C locale a byte above 0x7F is no character: the board's text
// widens to the empty text, which an object without identity matches.
TEST(BoardIdentityMatcher, AnUnconvertibleIdentityIsTheEmptyText) {
    SetBoards({"12\xff" "Board"});
    EXPECT_EQ(FirstMatch(u"12"), 0u);
    EXPECT_EQ(FirstMatch(nullptr), 1u);
}

// The byte above 0x7F at either side of a word's end and last before the
// field's terminator, a field's length being looked at eight bytes at a time.
TEST(BoardIdentityMatcher, AByteAboveAsciiAnywhereMakesTheTextUnconvertible) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{15}, std::size_t{62}}) {
        std::string identity(63, 'b');
        identity[at] = '\xe9';
        SetBoards({identity.c_str()});
        EXPECT_EQ(FirstMatch(nullptr), 1u) << at;
    }
}
#endif

// Each reconciliation widens the texts of its own detection.
TEST(BoardIdentityMatcher, ANewMatcherSeesTheBoardsAsTheyAreNow) {
    SetBoards({"1Old"});
    EXPECT_EQ(FirstMatch(u"1Old"), 1u);
    SetBoards({"1New"});
    EXPECT_EQ(FirstMatch(u"1Old"), 0u);
    EXPECT_EQ(FirstMatch(u"1New"), 1u);
}

}  // namespace
