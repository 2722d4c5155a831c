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
    const WideChar* c_str() const { return text_; }

private:
    static constexpr std::size_t kCapacity = 64;
    WideChar text_[kCapacity];
};
