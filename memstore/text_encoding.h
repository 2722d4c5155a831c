// UTF-8 and UTF-16, for the texts of the store file.
#pragma once

#include <optional>
#include <string>

namespace memstore {

// None when the text is not well-formed (an unpaired surrogate).
std::optional<std::string> Utf8FromUtf16(const std::u16string& text);
// None when the text is not well-formed UTF-8.
std::optional<std::u16string> Utf16FromUtf8(const std::string& text);

}  // namespace memstore
