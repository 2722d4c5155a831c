// Texts composed in fixed buffers come out as the C library's formatting
// writes them, cut to the buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "serialkiv/abi_types.h"
#include "contract/bounded_text.h"

namespace {

// Every buffer size from 1 to beyond the text: the buffer holds what
// snprintf writes, the writer knows its length, and nothing lands past it.
template <TextBytes Bytes = TextBytes::AsGiven, class Compose>
void ExpectAsFormatted(const char* format, const std::string& formatted, Compose compose) {
    // The check of buffer[size] below needs formatted.size() + 2 to stay under 80, so a text may
    // have at most 77 characters. Size 1 has room for the terminator alone, and the last two sizes
    // hold the whole text.
    for (std::size_t size = 1; size <= formatted.size() + 2; ++size) {
        char buffer[80];
        std::memset(buffer, '#', sizeof buffer);
        BoundedText<Bytes> text(buffer, size);
        compose(text);
        char expected[80];
        // The size passed to snprintf makes the cut: "COM256" at size 4 becomes "COM", so the
        // writer's length must be 3.
        std::snprintf(expected, size, "%s", formatted.c_str());
        EXPECT_STREQ(buffer, expected) << format << ", size " << size;
        EXPECT_EQ(text.Length(), std::strlen(expected));
        EXPECT_EQ(buffer[size], '#') << format << ": written past a buffer of " << size;
    }
}

// The value arrives as a long long, so the format needs an ll conversion; a U32 widens without
// changing its digits.
std::string Printed(const char* format, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

using Writer = BoundedText<>;

TEST(BoundedText, NumbersAsTheLibraryPrintsThem) {
    // The smallest value is written as a difference because 2147483648 does not fit an int, and a
    // wider element would keep the list's type from being deduced.
    for (const I32 value : {0, 7, -1, 10, 255, -2147483647 - 1, 2147483647}) {
        ExpectAsFormatted("%d", Printed("%lld", value), [value](Writer& t) { t.Decimal(value); });
    }
    for (const U32 value : {0u, 9u, 256u, 0xABCDEFu, 0xFFFFFFFFu}) {
        ExpectAsFormatted("%u", Printed("%llu", value), [value](Writer& t) { t.Decimal(value); });
        ExpectAsFormatted("%x", Printed("%llx", value), [value](Writer& t) { t.Hex<LetterCase::Lower>(value); });
        ExpectAsFormatted("%X", Printed("%llX", value), [value](Writer& t) { t.Hex<LetterCase::Upper>(value); });
        ExpectAsFormatted("%08X", Printed("%08llX", value), [value](Writer& t) { t.Hex<LetterCase::Upper>(value, 8); });
    }
    // 4294967296 is 2 to the 32nd: cut to 32 bits it would print as 0.
    for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{4294967296}, std::uint64_t{UINT64_MAX}}) {
        char text[32];
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
        ExpectAsFormatted("%llu", text, [value](Writer& t) { t.Decimal(value); });
    }
}

TEST(BoundedText, PiecesFollowEachOtherUntilTheBufferIsFull) {
    ExpectAsFormatted("%x%s", "4d2Quad RS-232", [](Writer& t) { t.Hex<LetterCase::Lower>(0x4D2).Text("Quad RS-232"); });
    ExpectAsFormatted("%s (Chassis %d, Slot %d)", "Octal (Chassis -3, Slot 12)", [](Writer& t) {
        t.Text("Octal").Text(" (Chassis ").Decimal(-3).Text(", Slot ").Decimal(12).Text(")");
    });
    ExpectAsFormatted("COM%u", "COM256", [](Writer& t) { t.Text("COM").Decimal(256u); });
    ExpectAsFormatted("%s", "", [](Writer& t) { t.Text(""); });
    ExpectAsFormatted("%.5s", "Quad ", [](Writer& t) { t.Text("Quad RS-232", 5); });
    // The limit of 20 exceeds the literal, so the text has to end at the embedded null.
    ExpectAsFormatted("%.20s", "Quad", [](Writer& t) { t.Text("Quad\0RS-232", 20); });
}

// A writer that goes on after what a buffer holds, and one that lets only
// printable ASCII through.
TEST(BoundedText, GoesOnAfterATextAndFiltersWhatIsNotPlainText) {
    char buffer[16] = "COM";
    // The 3 is the length already in the buffer, so the digits start on the terminator of "COM".
    BoundedText<>(buffer, sizeof buffer, 3).Decimal(12);
    EXPECT_STREQ(buffer, "COM12");
    // The text is split over two calls because a "c" directly after \x80 would be read as one more
    // hex digit. "~" is the last printable character and stays.
    ExpectAsFormatted<TextBytes::PrintableAscii>("%s", "a?b?c~?", [](BoundedText<TextBytes::PrintableAscii>& t) {
        t.Text("a\tb\x80").Text("c~\x7F");
    });
}

}  // namespace
