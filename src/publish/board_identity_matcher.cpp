#include "publish/board_identity_matcher.h"

#include "publish/widen_text.h"

namespace {

// 32 KiB, static like the tables it mirrors: only a reconciliation uses it,
// and detections never run at once.
std::array<WideFieldText, kBoardSlots> widenedIdentityTexts;

bool SameWideText(const WideChar* a, const WideChar* b) {
    for (; *a == *b; ++a, ++b) {
        if (*a == 0) return true;
    }
    return false;
}

}  // namespace

BoardIdentityMatcher::Key BoardIdentityMatcher::KeyOf(const WideChar* text) {
    Key key{0, 2166136261u};  // FNV-1a
    for (; text[key.length] != 0; ++key.length) {
        key.hash = (key.hash ^ static_cast<std::uint16_t>(text[key.length])) * 16777619u;
    }
    return key;
}

const BoardIdentityMatcher::Key& BoardIdentityMatcher::KeyOfBoard(U32 board) {
    if (widened_[board] == 0) {
        widenedIdentityTexts[board].Assign(BoardTable.Boards[board].IdentityText);
        keys_[board] = KeyOf(widenedIdentityTexts[board].c_str());
        widened_[board] = 1;
    }
    return keys_[board];
}

U32 BoardIdentityMatcher::FirstMatch(const WideChar* text) {
    static constexpr WideChar kEmpty[] = {0};
    if (text == nullptr) text = kEmpty;
    const Key key = KeyOf(text);
    for (U32 board = 1; board <= BoardTable.Count; ++board) {
        if (KeyOfBoard(board) == key && SameWideText(text, widenedIdentityTexts[board].c_str())) return board;
    }
    return 0;
}
