// Text from files as the tools show it on a terminal: what a terminal acts
// on, what reorders a line and what is not UTF-8 escaped visibly, the rest
// as it is.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "shown_text.h"

namespace {

using jsontext::ShownLines;
using jsontext::ShownPrefix;
using jsontext::ShownText;

TEST(ShownText, EscapesWhatActsOnTheTerminalAndKeepsTheRest) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"COM3 Dual RS-485", "COM3 Dual RS-485"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},   // window title, clear screen
        {std::string("a\rb\bc\0d\te\nf", 11), "a\\x0db\\x08c\\x00d\\x09e\\x0af"},
        {"\x7f", "\\u007f"},
        {"\xc2\x9b" "31m \xc2\x85 \xc2\x80 \xc2\x9f", "\\u009b31m \\u0085 \\u0080 \\u009f"},  // C1 controls
        {"\xc2\xa0\xc3\xa4", "\xc2\xa0\xc3\xa4"},                    // just past them: text
        {"abc\xe2\x80\xae" "fdp.exe", "abc\\u202efdp.exe"},          // right-to-left override
        {"\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
         "\\u202a\\u202c\\u2066\\u2069\\u200e\\u200f\\u061c"},
        {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},              // line and paragraph separators
        {"\xe2\x80\xa6 \xe2\x82\xac \xf0\x9f\x94\x8c", "\xe2\x80\xa6 \xe2\x82\xac \xf0\x9f\x94\x8c"},
        {"K\xffI\xc3", "K\\xffI\\xc3"},                                // bytes that are not UTF-8
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                           // a surrogate, byte by byte
        {"\xc0\xaf", "\\xc0\\xaf"},                                    // an overlong form
        {"C:\\vy-rt\\x1b", "C:\\vy-rt\\x1b"},                          // backslashes stay as they are
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ShownText(test.text), test.shown) << test.shown;
        EXPECT_EQ(ShownText(ShownText(test.text)), test.shown) << "shown twice: " << test.shown;
    }
}

// JSON printed as text (a capture's rack) stays JSON with the same texts.
TEST(ShownText, JsonTextStaysJsonOfTheSameValue) {
    const nlohmann::json value = {{"KIV_Name", "a\x1b\x7f\xc2\x9b\xe2\x80\xae\nb"}};
    EXPECT_EQ(nlohmann::json::parse(ShownLines(value.dump(2))), value);
}

TEST(ShownText, LinesKeepTheirEndsOnly) {
    EXPECT_EQ(ShownLines("Board 1 \"A\x1b[2J\"\n  COM3\r\n\n"), "Board 1 \"A\\x1b[2J\"\n  COM3\\x0d\n\n");
    EXPECT_EQ(ShownLines("no end\xe2\x80\xae"), "no end\\u202e");
}

TEST(ShownText, APrefixIsBoundedInCharactersAndNamesTheWholeLength) {
    EXPECT_EQ(ShownPrefix(std::string(64, '7')), std::string(64, '7'));
    EXPECT_EQ(ShownPrefix(std::string(5000, '7')), std::string(64, '7') + "\xe2\x80\xa6(5000 bytes)");
    // A character is never cut, and an escape counts as the one it shows.
    EXPECT_EQ(ShownPrefix("\xc3\xa4\xc3\xa4\xc3\xa4", 2), "\xc3\xa4\xc3\xa4\xe2\x80\xa6(6 bytes)");
    EXPECT_EQ(ShownPrefix("\x1b\x1b\x1b", 2), "\\x1b\\x1b\xe2\x80\xa6(3 bytes)");
    EXPECT_EQ(ShownPrefix("\xff\xfe", 1), "\\xff\xe2\x80\xa6(2 bytes)");
    EXPECT_EQ(ShownPrefix(""), "");
}

}  // namespace
