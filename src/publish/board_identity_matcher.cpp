#include "publish/board_identity_matcher.h"

#include <array>
#include <cstdint>

#include "inventory/board_number_table.h"
#include "publish/widen_text.h"

namespace {

struct Key {
    std::uint32_t length = 0;
    std::uint32_t hash = 0;
    bool operator==(const Key&) const = default;
};

// 32 KiB and the index over them, static like the tables they mirror: only
// a reconciliation uses them, and detections never run at once.
std::array<WideFieldText, kBoardSlots> widenedIdentityTexts;
std::array<Key, kBoardSlots> identityKeys;
BoardNumberTable boardsByIdentity;

Key KeyOf(const WideChar* text) {
    Key key{0, 2166136261u};  // FNV-1a
    for (; text[key.length] != 0; ++key.length) {
        key.hash = (key.hash ^ static_cast<std::uint16_t>(text[key.length])) * 16777619u;
    }
    return key;
}

bool SameWideText(const WideChar* a, const WideChar* b) {
    for (; *a == *b; ++a, ++b) {
        if (*a == 0) return true;
    }
    return false;
}

U32 Find(const WideChar* text, const Key& key) {
    return boardsByIdentity.Find(key.hash, [&](U32 board) {
        return identityKeys[board] == key && SameWideText(text, widenedIdentityTexts[board].c_str());
    });
}

// Boards in ascending order, each text under the first board that has it.
void IndexIdentities() {
    boardsByIdentity.Clear();
    for (U32 board = 1; board <= BoardTable.Count; ++board) {
        widenedIdentityTexts[board].Assign(BoardTable.Boards[board].IdentityText);
        const WideChar* text = widenedIdentityTexts[board].c_str();
        identityKeys[board] = KeyOf(text);
        if (Find(text, identityKeys[board]) == 0) boardsByIdentity.Add(identityKeys[board].hash, board);
    }
}

}  // namespace

U32 BoardIdentityMatcher::FirstMatch(const WideChar* text) {
    static constexpr WideChar kEmpty[] = {0};
    if (text == nullptr) text = kEmpty;
    if (!indexed_) {
        IndexIdentities();
        indexed_ = true;
    }
    return Find(text, KeyOf(text));
}
