// Composing a text into a fixed-size field of the inventory, piece by
// piece: texts, and numbers in the forms that the fields show.
#pragma once

#include <cstddef>

#include "serialkiv/abi_types.h"

// Each piece is appended as far as it fits: the field holds at most
// size - 1 characters and is terminated after every piece, never written
// past. The digits are written straight from the value, so the field comes
// out as the C library's formatting would write it, without its set-up.
class FixedText {
public:
    template <std::size_t Size>
    explicit FixedText(char (&field)[Size]) : FixedText(field, Size) {
        static_assert(Size > 0, "a field has room for its terminator");
    }
    FixedText(char* field, std::size_t size);
    FixedText(const FixedText&) = delete;
    FixedText& operator=(const FixedText&) = delete;

    FixedText& Text(const char* text);
    // As "%d" of the value.
    FixedText& Decimal(I32 value);
    // As "%u" of the value.
    FixedText& Unsigned(U32 value);
    // As "%x" of the value.
    FixedText& LowerHex(U32 value);
    // As "%X" of the value.
    FixedText& UpperHex(U32 value);

    // Characters written so far, the terminator not counted.
    std::size_t Length() const { return length_; }

private:
    FixedText& Digits(U32 value, unsigned base, const char* digits);

    char* field_;
    std::size_t room_;  // characters that fit before the terminator
    std::size_t length_ = 0;
};
