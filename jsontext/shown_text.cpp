#include "shown_text.h"

#include <algorithm>
#include <cstdio>

#include "json_input.h"

namespace jsontext {
namespace {

char32_t CodePoint(std::string_view sequence) {
    const auto byte = [&sequence](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(sequence[i])); };
    switch (sequence.size()) {
        case 1: return byte(0);
        case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// Characters a terminal acts on or that reorder or break the line.
// Shown as \uHHHH, which in a JSON text that carries them raw (as a JSON
// dump does) is an escape of the same character: JSON printed as text
// stays valid JSON. C0 controls and bad bytes are never raw in JSON text.
bool ActsOnTheTerminal(char32_t c) {
    return c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendEscaped(std::string& shown, const char* format, unsigned value) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, format, value);
    shown += escaped;
}

// Appends the character or bad byte that `text` starts with, as shown;
// returns its length in bytes.
std::size_t AppendFirst(std::string& shown, std::string_view text) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
        AppendEscaped(shown, "\\x%02x", static_cast<unsigned char>(text[0]));
        return 1;
    }
    const char32_t c = CodePoint(text.substr(0, length));
    if (c < 0x20) {
        AppendEscaped(shown, "\\x%02x", static_cast<unsigned>(c));
    } else if (ActsOnTheTerminal(c)) {
        AppendEscaped(shown, "\\u%04x", static_cast<unsigned>(c));
    } else {
        shown.append(text.substr(0, length));
    }
    return length;
}

}  // namespace

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) at += AppendFirst(shown, text.substr(at));
    return shown;
}

std::string ShownLines(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        shown += ShownText(text.substr(at, end - at));
        if (end < text.size()) shown += '\n';
        at = end + 1;
    }
    return shown;
}

std::string ShownPrefix(std::string_view text, std::size_t characters) {
    std::string shown;
    std::size_t at = 0;
    for (std::size_t count = 0; count < characters && at < text.size(); ++count) at += AppendFirst(shown, text.substr(at));
    if (at < text.size()) shown += "\u2026(" + std::to_string(text.size()) + " bytes)";
    return shown;
}

}  // namespace jsontext
