/*
 * Escapes a text in one pass, one UTF-8 sequence at a time, so that no character is escaped twice.
 */
#include "html_text.h"

#include "json_input.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string HtmlText(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = jsontext::Utf8SequenceLength(text);
        if (length == 0) {
            safe += kReplacement;
            // Dropping a single byte lets decoding resume at the very next one, and keeps the loop
            // moving.
            text.remove_prefix(1);
            continue;
        }
        const char first = text.front();
        const auto code = static_cast<unsigned char>(first);
        switch (first) {
            case '&': safe += "&amp;"; break;
            case '<': safe += "&lt;"; break;
            case '>': safe += "&gt;"; break;
            case '"': safe += "&quot;"; break;
            case '\'': safe += "&#39;"; break;
            default:
                // A carriage return is replaced too. Longer sequences skip the control test and
                // are copied whole.
                if (length == 1 && ((code < 0x20 && first != '\t' && first != '\n') || code == 0x7F))
                    safe += kReplacement;
                else
                    safe.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return safe;
}
