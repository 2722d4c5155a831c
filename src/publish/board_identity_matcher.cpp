#include "publish/board_identity_matcher.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "inventory/board_number_table.h"
#include "publish/widen_text.h"

namespace {

// The hash covers the first units of a text: the module's identity texts
// begin with the board's unique identifier, which tells boards apart, and
// an object's text then costs a few units of hashing and one comparison.
constexpr std::size_t kHashedUnits = 8;
// An identity text of the module has at most this many characters.
constexpr std::size_t kLongest = SK_SERIAL_TEXT_SIZE - 1;

// Static like the tables they mirror: only a reconciliation uses them, and
// detections never run at once. A board whose text is ASCII, as texts of
// the module are, is compared as it stands, since it widens unit for byte;
// any other is widened once and compared widened.
std::array<std::uint8_t, kBoardTableEntries> identityIsAscii;
std::array<std::uint32_t, kBoardTableEntries> identityHashes;
std::array<WideFieldText, kBoardTableEntries> widenedIdentityTexts;
BoardNumberTable boardsByIdentity;

template <class Unit>
std::uint32_t HashOf(const Unit* text) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < kHashedUnits && text[i] != 0; ++i) {
        hash = (hash ^ static_cast<std::uint16_t>(text[i])) * 16777619u;
    }
    return hash;
}

const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Whether the characters before the terminator (63 at most) are ASCII.
// Eight bytes at a time, as the field is whole words long: a word without
// the terminator in it has to be ASCII throughout; in the word that holds
// it, the bytes before it are looked at one by one.
bool IsAscii(const char (&text)[SK_SERIAL_TEXT_SIZE]) {
    static_assert(SK_SERIAL_TEXT_SIZE % sizeof(std::uint64_t) == 0);
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    for (std::size_t at = 0; at < SK_SERIAL_TEXT_SIZE; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text + at, sizeof word);
        const bool holdsTerminator = ((word - kOnes) & ~word & kTops) != 0;
        if (!holdsTerminator && at + sizeof word <= kLongest) {
            if ((word & kTops) != 0) return false;
            continue;
        }
        for (std::size_t i = at; i < kLongest && text[i] != '\0'; ++i) {
            if (Bytes(text)[i] >= 0x80) return false;
        }
        return true;
    }
    return true;
}

// Whether the object's text is the board's widened text: every unit equal,
// both ending at the same place, the board's text ending at its 63rd
// character at the latest, as widening cuts it.
template <class Unit>
bool SameText(const WideChar* text, const Unit* identity) {
    for (std::size_t i = 0; i < kLongest; ++i) {
        if (text[i] != identity[i]) return false;
        if (text[i] == 0) return true;
    }
    return text[kLongest] == 0;
}

bool Matches(const WideChar* text, std::uint32_t hash, U32 board) {
    if (identityHashes[board] != hash) return false;
    if (identityIsAscii[board]) return SameText(text, Bytes(BoardTable.Boards[board].IdentityText));
    return SameText(text, widenedIdentityTexts[board].c_str());
}

// Every board in ascending order: of boards with one text, the first one
// added is the first one that a search meets.
void IndexIdentities() {
    boardsByIdentity.Clear();
    for (U32 board = 1; board <= BoardTable.Count; ++board) {
        const char* identity = BoardTable.Boards[board].IdentityText;
        identityIsAscii[board] = IsAscii(BoardTable.Boards[board].IdentityText);
        if (identityIsAscii[board]) {
            identityHashes[board] = HashOf(Bytes(identity));
        } else {
            widenedIdentityTexts[board].Assign(identity);
            identityHashes[board] = HashOf(widenedIdentityTexts[board].c_str());
        }
        boardsByIdentity.Add(identityHashes[board], board);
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
    const std::uint32_t hash = HashOf(text);
    return boardsByIdentity.Find(hash, [&](U32 board) { return Matches(text, hash, board); });
}
