/*
 * Turns store values into printable text and into JSON. Texts pass through Utf8Text first, which
 * repairs broken UTF-16 so that output can be produced; ValueText then quotes them while ValueJson
 * leaves quoting to the JSON library.
 */
#include "property_values.h"

#include "text_encoding.h"

std::string Utf8Text(const std::u16string& text) {
    // Well-formed text is done here; the repair below runs when the conversion refuses the text.
    if (std::optional<std::string> converted = memstore::Utf8FromUtf16(text)) return *converted;
    std::u16string repaired = text;
    for (std::size_t i = 0; i < repaired.size(); ++i) {
        const char16_t unit = repaired[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // In D83D DE00 0041 D83D the first two units are a pair and stay; the last one has nothing
        // behind it and becomes FFFD. The length check comes before the read of the next unit.
        const bool pairedHigh = high && i + 1 < repaired.size() && repaired[i + 1] >= 0xDC00 && repaired[i + 1] <= 0xDFFF;
        if (pairedHigh) {
            // Steps over the low half, which the next round would otherwise take for an unpaired
            // one.
            ++i;
        } else if (high || low) {
            repaired[i] = 0xFFFD;
        }
    }
    return memstore::Utf8FromUtf16(repaired).value_or("");
}

std::string QuotedText(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ValueText(const memstore::PropertyValue& value) {
    if (const U32* u32 = std::get_if<U32>(&value)) return *u32 == 0xFFFFFFFFu ? "0xFFFFFFFF" : std::to_string(*u32);
    if (const I32* i32 = std::get_if<I32>(&value)) return std::to_string(*i32);
    // Text is what remains after the two number types; std::get would throw for anything else.
    return QuotedText(Utf8Text(std::get<std::u16string>(value)));
}

// Numbers stay numbers, so a U32 of 0xFFFFFFFF appears as 4294967295 here and not in hexadecimal.
nlohmann::ordered_json ValueJson(const memstore::PropertyValue& value) {
    if (const U32* u32 = std::get_if<U32>(&value)) return *u32;
    if (const I32* i32 = std::get_if<I32>(&value)) return *i32;
    return Utf8Text(std::get<std::u16string>(value));
}
