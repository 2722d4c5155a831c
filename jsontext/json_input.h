// JSON files as the tools read them (rack descriptions, store files), with
// the faults of every input reported in one form: "SOURCE: PLACE: FAULT",
// the place as a JSON pointer ("/boards/0/com"), "top level", or "line L,
// column C" where the text itself is at fault.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace jsontext {

// More than this is no description a person wrote, nor a store of 256
// ports: a bigger input, or a device without end, is refused.
inline constexpr std::size_t kMaxInputBytes = 16u << 20;

// Nesting deeper than any of the formats needs is refused, so that nothing
// that walks or prints a value runs out of stack.
inline constexpr std::size_t kMaxDepth = 32;

// The message names the source, the place and the fault.
class JsonInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the file at `path`, at most kMaxInputBytes. A directory, a
// file that cannot be opened or read, and a bigger input throw
// JsonInputError naming the file and the system's reason.
std::string ReadInputFile(const std::string& path);

// Parses `text` as one JSON value, `//` and `/* */` comments allowed when
// `comments` is set. Refused with JsonInputError: NUL bytes, text that is
// not UTF-8, syntax errors, numbers beyond the range of a double, the same
// key twice in one object, and nesting deeper than kMaxDepth.
nlohmann::json ParseStrictJson(const std::string& text, const std::string& source, bool comments);
// The same keeping every object's keys in the order of the text.
nlohmann::ordered_json ParseStrictOrderedJson(const std::string& text, const std::string& source, bool comments);

// Whether `text` is well-formed UTF-8.
bool IsUtf8(const std::string& text);
// The length of the well-formed UTF-8 sequence that `text` starts with: 1
// to 4, or 0 where it starts with none (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text);

// "top level" for the root, the pointer otherwise.
std::string PlaceText(const nlohmann::json::json_pointer& place);

// A value as it stands in the text, as a message quotes it: a bounded
// prefix, shown safely (see ShownPrefix), so that a long or hostile value
// can neither swamp the message nor act on the terminal.
std::string ShortJson(const nlohmann::json& value);
std::string ShortJson(const nlohmann::ordered_json& value);

// Characters of a place (a JSON pointer) that a message quotes at most.
inline constexpr std::size_t kShownPlaceCharacters = 160;

// Throws JsonInputError "SOURCE: PLACE: FAULT", the place cut to
// kShownPlaceCharacters and shown safely.
[[noreturn]] void FailAt(const std::string& source, const std::string& place, const std::string& fault);

}  // namespace jsontext
