// Texts go into the store as wide text: each of the module's 8-bit texts is
// converted as the standard library's multibyte conversion in the current
// locale converts it (a text of ASCII characters unit for byte, without
// the conversion), and a text that cannot be converted becomes the empty
// text.
#pragma once

#include <cstddef>

#include "serialkiv/abi_types.h"

// Converts at most `count` characters (the source's length plus one) into
// `destination`, which has room for `count`; always terminated. Returns
// `destination`.
WideChar* WidenText(WideChar* destination, const char* source, std::size_t count);

// A wide copy of one of the module's fixed-field texts (at most 63
// characters), on the stack for the one store call that uses it.
class WideFieldText {
public:
    // Holds nothing meaningful until assigned; zero, so the empty text, in
    // static storage.
    WideFieldText() = default;
    explicit WideFieldText(const char* source) { Assign(source); }
    void Assign(const char* source);
    // The text of a fixed field of the module, as Assign would widen it.
    template <std::size_t Size>
    static WideFieldText OfField(const char (&field)[Size]);
    const WideChar* c_str() const { return text_; }

private:
    static constexpr std::size_t kCapacity = 64;
    WideChar text_[kCapacity];
};

// The whole field is widened unit for byte in one loop of a length known
// when the module is compiled, which the compiler runs many bytes at a
// time: no measuring, and what lies past the terminator goes unread by the
// store. Only when a byte of the field is beyond ASCII (past the
// terminator too) is the text converted as Assign converts it.
template <std::size_t Size>
WideFieldText WideFieldText::OfField(const char (&field)[Size]) {
    static_assert(Size > 0 && Size <= kCapacity, "a field of the module fits");
    WideFieldText wide;
    unsigned char seen = 0;
    for (std::size_t i = 0; i < Size; ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        wide.text_[i] = byte;
        seen |= byte;
    }
    wide.text_[Size - 1] = 0;
    if (seen >= 0x80) wide.Assign(field);
    return wide;
}
