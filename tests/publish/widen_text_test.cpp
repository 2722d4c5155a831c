// Texts widened for the store.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "publish/widen_text.h"

namespace {

std::u16string AsU16(const WideChar* text) {
    std::u16string out;
    for (; *text != 0; ++text) out += static_cast<char16_t>(*text);
    return out;
}

TEST(WidenText, ConvertsPlainTextWithItsTerminator) {
    struct Case {
        const char* source;
        std::u16string expected;
    };
    const Case cases[] = {{"COM1", u"COM1"}, {"", u""}, {"RS-485", u"RS-485"}, {"abcdBoard (Chassis 1, Slot 3)", u"abcdBoard (Chassis 1, Slot 3)"}};
    for (const Case& c : cases) {
        WideChar buffer[64];
        for (WideChar& unit : buffer) unit = 0x7777;
        const std::size_t count = std::char_traits<char>::length(c.source) + 1;
        EXPECT_EQ(WidenText(buffer, c.source, count), buffer);
        EXPECT_EQ(AsU16(buffer), c.expected) << c.source;
        EXPECT_EQ(buffer[count], 0x7777) << "wrote past the destination for " << c.source;
    }
}

struct CountedCase {
    const char* source;
    std::size_t count;
    std::u16string expected;
};

void ExpectCounted(const CountedCase& c) {
    WideChar buffer[16];
    for (WideChar& unit : buffer) unit = 0x7777;
    WidenText(buffer, c.source, c.count);
    EXPECT_EQ(AsU16(buffer), c.expected) << c.source << ", " << c.count;
    EXPECT_EQ(buffer[c.count], 0x7777) << "wrote past the destination for " << c.source;
}

// A count below the text's length plus one: that many units, the last of
// them the terminator.
TEST(WidenText, ConvertsOnlyTheCharactersCounted) {
    for (const CountedCase& c : {CountedCase{"abcdef", 4, u"abc"}, CountedCase{"abc", 1, u""}}) ExpectCounted(c);
}

TEST(WidenText, FieldTextOfSixtyThreeCharactersFits) {
    const std::string longest(63, 'x');
    EXPECT_EQ(AsU16(WideFieldText(longest.c_str()).c_str()), std::u16string(63, u'x'));
    // A field filled to its last byte without a terminator keeps 63.
    char full[64];
    std::memset(full, 'y', sizeof full);
    EXPECT_EQ(AsU16(WideFieldText(full).c_str()), std::u16string(63, u'y'));
}

// A whole field widened comes out as its text alone, whatever lies past
// the terminator: bytes beyond ASCII there included, and without a
// terminator it keeps 63 characters.
TEST(WidenText, AFieldWidenedWholeIsItsTextAlone) {
    char field[64];
    std::memset(field, '\xC3', sizeof field);
    std::memcpy(field, "RS-485", 7);
    EXPECT_EQ(AsU16(WideFieldText::OfField(field).c_str()), u"RS-485");
    std::memset(field, 'z', sizeof field);
    EXPECT_EQ(AsU16(WideFieldText::OfField(field).c_str()), std::u16string(63, u'z'));
    char name[8] = "COM256";
    name[7] = '\x80';
    EXPECT_EQ(AsU16(WideFieldText::OfField(name).c_str()), u"COM256");
}

#if !defined(_WIN32)
// Texts in a UTF-8 locale, for the duration of one test.
class WidenTextUtf8 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(WidenTextUtf8, CharactersBeyondTheBasicPlaneBecomeSurrogatePairs) {
    for (const CountedCase& c : {
             CountedCase{"a\xF0\x9F\x98\x80\xC3\xA9", 8, u"a\U0001F600\u00E9"},
             // The first character beyond the basic plane.
             CountedCase{"\xF0\x90\x80\x80", 3, u"\U00010000"},
             // The terminator exactly fills the count after the pair.
             CountedCase{"a\xF0\x9F\x98\x80", 4, u"a\U0001F600"},
             // The count ends after the high half: the terminator takes its
             // place, and the low half is never written.
             CountedCase{"a\xF0\x9F\x98\x80", 2, u"a"},
         })
        ExpectCounted(c);
}

// Longer than one run of the conversion, with the fault in a later one.
TEST_F(WidenTextUtf8, AFaultAnywhereBeforeTheEndEmptiesTheText) {
    const std::string text = std::string(40, 'x') + "\xFF" + "yz";
    WideChar buffer[64];
    WidenText(buffer, text.c_str(), text.size() + 1);
    EXPECT_EQ(buffer[0], 0);
}

// Two units take the pair; the unconvertible byte after it lies past them.
TEST_F(WidenTextUtf8, AFaultPastTheLastUnitThatFitsIsNeverReached) {
    WideChar buffer[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    WidenText(buffer, "\xF0\x9F\x98\x80\xFF", 2);
    EXPECT_EQ(buffer[0], 0xD83D);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 0x7777);
}

// The C locale knows no byte above 0x7F: such a byte among the characters
// counted empties the text, one past them is never looked at.
TEST(WidenText, AnUnconvertibleByteCountsOnlyAmongTheCharactersCounted) {
    for (const CountedCase& c : {CountedCase{"abc\xff", 3, u"ab"}, CountedCase{"ab\xff", 3, u""},
                                 // the first byte beyond ASCII goes to the conversion, not out as U+0080
                                 CountedCase{"\x80", 2, u""}})
        ExpectCounted(c);
}

// In the C locale a byte above 0x7F is no character, so the whole text
// becomes empty rather than half converted.
TEST(WidenText, UnconvertibleTextBecomesEmpty) {
    WideChar buffer[8];
    WidenText(buffer, "ab\xff" "cd", 6);
    EXPECT_EQ(buffer[0], 0);
}
#endif

}  // namespace
