/*
 * Converts text between UTF-16 and UTF-8 one code point at a time, and gives up on the whole text
 * at its first malformed sequence, so a caller gets the complete conversion or nothing. Both
 * directions decode to a char32_t and refuse a lone surrogate before encoding. An empty text
 * converts to an empty text, not to nullopt.
 */
#include "text_encoding.h"

namespace memstore {

namespace {

// Checks nothing itself: the caller must pass a code point up to 0x10FFFF that is no surrogate.
void AppendUtf8(std::string& to, char32_t c) {
    if (c < 0x80) {
        to.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        to.push_back(static_cast<char>(0xC0 | c >> 6));
        to.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        to.push_back(static_cast<char>(0xE0 | c >> 12));
        to.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        to.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        to.push_back(static_cast<char>(0xF0 | c >> 18));
        to.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        to.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        to.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::optional<std::string> Utf8FromUtf16(const std::u16string& text) {
    std::string converted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsHighSurrogate(c)) {
            if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return std::nullopt;
            // The ++i also consumes the low half. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (IsLowSurrogate(c)) {
            return std::nullopt;
        }
        AppendUtf8(converted, c);
    }
    return converted;
}

std::optional<std::u16string> Utf16FromUtf8(const std::string& text) {
    std::u16string converted;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int trailing = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // i is below size() here, so the subtraction cannot wrap; a three-byte lead with two bytes
        // left is refused, as 2 <= 2.
        if (trailing < 0 || text.size() - i <= static_cast<std::size_t>(trailing)) return std::nullopt;
        char32_t c = trailing == 0 ? lead : lead & (0x3F >> trailing);
        for (int k = 1; k <= trailing; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms too: C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach.
        if (c < kSmallest[trailing] || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return std::nullopt;
        if (c >= 0x10000) {
            converted.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            converted.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            converted.push_back(static_cast<char16_t>(c));
        }
        i += static_cast<std::size_t>(trailing) + 1;
    }
    return converted;
}

}  // namespace memstore
