// Texts composed into fixed fields come out as the C library's formatting
// writes them, cut to the field.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "inventory/fixed_text.h"

namespace {

// Every field size from 1 to beyond the text: the field holds what
// snprintf writes, and nothing lands past it.
template <class Compose>
void ExpectAsFormatted(const char* format, const std::string& formatted, Compose compose) {
    // Size 1 has room for the terminator alone, the text's length plus 1 fits exactly, and plus 2
    // leaves a byte spare. The text may have at most 77 characters, so that field[size] stays
    // inside the 80 bytes.
    for (std::size_t size = 1; size <= formatted.size() + 2; ++size) {
        char field[80];
        std::memset(field, '#', sizeof field);
        FixedText text(field, size);
        compose(text);
        char expected[80];
        // The finished text is cut to size - 1 characters: "COM256" at size 4 becomes "COM".
        std::snprintf(expected, size, "%s", formatted.c_str());
        EXPECT_STREQ(field, expected) << format << ", size " << size;
        // The length counts what was kept, not what was asked for.
        EXPECT_EQ(text.Length(), std::strlen(expected));
        EXPECT_EQ(field[size], '#') << format << ": written past a field of " << size;
    }
}

// long long holds both I32 and U32 values unchanged, so 0xFFFFFFFF prints as 4294967295 and not as
// -1.
std::string Printed(const char* format, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(FixedText, NumbersAsTheLibraryPrintsThem) {
    for (const I32 value : {0, 7, -1, 10, 255, -2147483647 - 1, 2147483647}) {
        ExpectAsFormatted("%d", Printed("%lld", value), [value](FixedText& t) { t.Decimal(value); });
    }
    for (const U32 value : {0u, 9u, 256u, 0xABCDEFu, 0xFFFFFFFFu}) {
        ExpectAsFormatted("%u", Printed("%llu", value), [value](FixedText& t) { t.Unsigned(value); });
        ExpectAsFormatted("%x", Printed("%llx", value), [value](FixedText& t) { t.LowerHex(value); });
        ExpectAsFormatted("%X", Printed("%llX", value), [value](FixedText& t) { t.UpperHex(value); });
    }
}

TEST(FixedText, PiecesFollowEachOtherUntilTheFieldIsFull) {
    // The format only labels a failure. As the size grows, the cut falls inside and between the
    // pieces: at size 4 "4d2" fills the field and the text adds nothing.
    ExpectAsFormatted("%x%s", "4d2Quad RS-232", [](FixedText& t) { t.LowerHex(0x4D2).Text("Quad RS-232"); });
    ExpectAsFormatted("%s (Chassis %d, Slot %d)", "Octal (Chassis -3, Slot 12)", [](FixedText& t) {
        t.Text("Octal").Text(" (Chassis ").Decimal(-3).Text(", Slot ").Decimal(12).Text(")");
    });
    ExpectAsFormatted("COM%u", "COM256", [](FixedText& t) { t.Text("COM").Unsigned(256); });
    ExpectAsFormatted("%s", "", [](FixedText& t) { t.Text(""); });
}

}  // namespace
