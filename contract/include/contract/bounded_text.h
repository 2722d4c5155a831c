// Composing a text in a fixed buffer, piece by piece: texts, and numbers in
// decimal or hexadecimal. Each piece goes in as far as it fits; the buffer
// holds at most size - 1 characters, is terminated after every piece and is
// never written past. The length is kept as the text grows, so that whoever
// composed a text knows it without measuring.
//
// The digits are written straight from the value with the base known when
// the module is compiled, so that a number comes out as the C library's
// formatting would write it, without its set-up or a division at run time.
// A writer can also let only printable ASCII through, each other byte
// becoming '?', for texts that must stay one line of plain text whatever
// bytes they were handed.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

enum class TextBytes : bool {
    AsGiven,         // every byte as it is
    PrintableAscii,  // a byte outside ' ' to '~' becomes '?'
};

enum class LetterCase : bool { Lower, Upper };

template <TextBytes Bytes = TextBytes::AsGiven>
class BoundedText {
public:
    template <std::size_t Size>
    explicit BoundedText(char (&buffer)[Size]) noexcept : BoundedText(buffer, Size) {
        static_assert(Size > 0, "a buffer has room for its terminator");
    }
    // An empty text in `size` bytes (at least 1).
    BoundedText(char* buffer, std::size_t size) noexcept : BoundedText(buffer, size, 0) {}
    // Goes on after the first `length` characters (fewer than `size`) that
    // the buffer holds already.
    BoundedText(char* buffer, std::size_t size, std::size_t length) noexcept
        : buffer_(buffer), room_(size - 1), length_(length) {
        buffer_[length_] = '\0';
    }
    BoundedText(const BoundedText&) = delete;
    BoundedText& operator=(const BoundedText&) = delete;

    // Every character of `piece`. A literal's length is known when the
    // module is compiled, and so is then the copy.
    BoundedText& Text(std::string_view piece) noexcept {
        Append(piece.data(), piece.size());
        return *this;
    }
    // Up to the terminator of `text`, but at most `most` characters of it.
    BoundedText& Text(const char* text, std::size_t most) noexcept {
        Append(text, strnlen(text, most));
        return *this;
    }

    // As "%d", "%u" or "%llu" of the value.
    template <std::integral Value>
    BoundedText& Decimal(Value value) noexcept {
        using Magnitude = std::conditional_t<(sizeof(Value) > 4), std::uint64_t, std::uint32_t>;
        if constexpr (std::is_signed_v<Value>) {
            if (value < 0) {
                Text("-");
                // The magnitude of the most negative value is no Value, but is a Magnitude.
                return Digits<10>(Magnitude{0} - static_cast<Magnitude>(value), 1);
            }
        }
        return Digits<10>(static_cast<Magnitude>(value), 1);
    }

    // As "%x" or "%X" of the value; with leading zeros up to `leastDigits`
    // (as "%08X" with 8).
    template <LetterCase Case>
    BoundedText& Hex(std::uint32_t value, unsigned leastDigits = 1) noexcept {
        return Digits<16, Case>(value, leastDigits);
    }

    // Characters written so far, the terminator not counted.
    std::size_t Length() const noexcept { return length_; }

private:
    static constexpr char Digit(unsigned value, LetterCase letters) noexcept {
        return static_cast<char>(value < 10 ? '0' + value : (letters == LetterCase::Upper ? 'A' : 'a') + value - 10);
    }

    static constexpr char Filtered(char c) noexcept {
        if constexpr (Bytes == TextBytes::PrintableAscii) return c >= ' ' && c <= '~' ? c : '?';
        return c;
    }

    // Copies a local of the members: a char store may alias them, which
    // would make the compiler read them again for every character.
    // A piece that fits is copied apart from one that is cut, so that the
    // copy of a literal keeps the length that the compiler knows.
    void Append(const char* text, std::size_t count) noexcept {
        const std::size_t free = room_ - length_;
        if (count <= free) [[likely]] {
            Copy(buffer_ + length_, text, count);
            length_ += count;
        } else {
            Copy(buffer_ + length_, text, free);
            length_ += free;
        }
        buffer_[length_] = '\0';
    }

    static void Copy(char* to, const char* from, std::size_t count) noexcept {
        if constexpr (Bytes == TextBytes::AsGiven) {
            std::memcpy(to, from, count);
        } else {
            for (std::size_t i = 0; i < count; ++i) to[i] = Filtered(from[i]);
        }
    }

    template <unsigned Base, class Magnitude>
    static unsigned DigitCount(Magnitude value, unsigned leastDigits) noexcept {
        unsigned count = 1;
        if constexpr (Base == 16) {
            count = (static_cast<unsigned>(std::bit_width(value | 1u)) + 3) / 4;
        } else {
            for (; value >= Base; value /= Base) ++count;
        }
        return count > leastDigits ? count : leastDigits;
    }

    // The digits are written from the last one back, where they go when
    // they all fit, or else in a scratch field from which the leading ones
    // that fit are taken.
    template <unsigned Base, LetterCase Case = LetterCase::Lower, class Magnitude>
    BoundedText& Digits(Magnitude value, unsigned leastDigits) noexcept {
        constexpr std::size_t kMostDigits = sizeof(Magnitude) * 8;  // base 2 would need that many
        const unsigned count = DigitCount<Base>(value, leastDigits < kMostDigits ? leastDigits : kMostDigits);
        char scratch[kMostDigits];
        const bool fits = count <= room_ - length_;
        char* const digits = fits ? buffer_ + length_ : scratch;
        for (unsigned i = count; i-- > 0; value /= Base) digits[i] = Digit(static_cast<unsigned>(value % Base), Case);
        if (fits) {
            length_ += count;
            buffer_[length_] = '\0';
        } else {
            Append(scratch, count);
        }
        return *this;
    }

    char* buffer_;
    std::size_t room_;  // characters that fit before the terminator
    std::size_t length_;
};
