#include "fixed_text.h"

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

}  // namespace

FixedText::FixedText(char* field, std::size_t size) : field_(field), room_(size - 1) { field_[0] = '\0'; }

// Each piece works on copies of the members: a char store may alias them,
// which would make the compiler read them again for every character.
FixedText& FixedText::Text(const char* text) {
    char* const field = field_;
    const std::size_t room = room_;
    std::size_t length = length_;
    while (length < room && *text != '\0') field[length++] = *text++;
    field[length] = '\0';
    length_ = length;
    return *this;
}

FixedText& FixedText::Digits(U32 value, unsigned base, const char* digits) {
    char reversed[32];  // base 10 needs 10, base 16 needs 8
    std::size_t count = 0;
    do {
        reversed[count++] = digits[value % base];
        value /= base;
    } while (value != 0);
    char* const field = field_;
    const std::size_t room = room_;
    std::size_t length = length_;
    while (length < room && count > 0) field[length++] = reversed[--count];
    field[length] = '\0';
    length_ = length;
    return *this;
}

FixedText& FixedText::Decimal(I32 value) {
    if (value >= 0) return Digits(static_cast<U32>(value), 10, kLowerDigits);
    Text("-");
    // The magnitude of the most negative value is no I32, but is a U32.
    return Digits(0u - static_cast<U32>(value), 10, kLowerDigits);
}

FixedText& FixedText::Unsigned(U32 value) { return Digits(value, 10, kLowerDigits); }

FixedText& FixedText::LowerHex(U32 value) { return Digits(value, 16, kLowerDigits); }

FixedText& FixedText::UpperHex(U32 value) { return Digits(value, 16, kUpperDigits); }
