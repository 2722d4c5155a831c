// Text from a file as a terminal is to show it. A file a customer sent can
// hold escape sequences that clear the screen or retitle the window, carriage
// returns and backspaces that overwrite what was printed, C1 controls that
// terminals act on, and bidirectional overrides that reorder a line: shown
// raw, they rewrite what a support engineer reads. Every text that a tool
// prints from a file goes through ShownText (in text output and messages;
// JSON output stays exact JSON).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace jsontext {

// `text` with every C0 control as \xHH (\x1b, \x0a), DEL, every C1
// control (U+0080..U+009F), bidirectional mark, embedding, override or
// isolate (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069) and
// line or paragraph separator (U+2028, U+2029) as \uHHHH (\u202e), and
// every byte that is not part of well-formed UTF-8 as \xHH (\xff). All
// else stays as it is.
std::string ShownText(std::string_view text);

// ShownText of each line of `text`, its line ends ("\n") kept: for output
// of many lines whose texts from files are shown with ShownText already
// where they can hold a line end.
std::string ShownLines(std::string_view text);

// Characters of a value that a message quotes at most.
inline constexpr std::size_t kShownPrefixCharacters = 64;

// ShownText of at most the first `characters` characters of `text` (a byte
// that is not UTF-8 counts as one); where more followed, "…(N bytes)"
// after them, N the length of the whole value.
std::string ShownPrefix(std::string_view text, std::size_t characters = kShownPrefixCharacters);

}  // namespace jsontext
