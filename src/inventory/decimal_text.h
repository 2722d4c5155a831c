// Reading a decimal number out of a text, the one way the module reads
// numbers: a port's number text and the number in a port name.
#pragma once

#include "serialkiv/abi_types.h"

// White space, one optional sign, then digits up to the first other
// character; no digits give 0. A number beyond the signed 32-bit range stops
// at the range's end.
I32 ParseDecimal(const char* text);

// The same number, with a text as the module writes numbers (one to three
// digits and its end) read in place, without ParseDecimal's steps.
inline I32 ParseShortDecimal(const char* text) {
    I32 number = 0;
    for (int i = 0; i < 3; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) return i != 0 && text[i] == '\0' ? number : ParseDecimal(text);
        number = number * 10 + static_cast<I32>(digit);
    }
    return text[3] == '\0' ? number : ParseDecimal(text);
}
