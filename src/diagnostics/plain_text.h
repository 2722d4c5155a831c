// Text composed for a diagnostics line in a fixed buffer: printable ASCII
// only, so that whatever bytes a host or driver handed over, the line stays
// one line of plain text; cut at the capacity, never written past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "serialkiv/status_names.h"

template <std::size_t Capacity>
class PlainText {
public:
    static constexpr std::size_t kCapacity = Capacity;

    PlainText() noexcept { bytes_[0] = '\0'; }

    // At most `most` bytes of `text`, up to its terminator; a byte outside
    // printable ASCII becomes '?'.
    PlainText& Text(const char* text, std::size_t most = Capacity) noexcept {
        if (text == nullptr) return Text("(none)");
        for (std::size_t i = 0; i < most && text[i] != '\0'; ++i) {
            const char c = text[i];
            Put(c >= ' ' && c <= '~' ? c : '?');
        }
        return *this;
    }
    template <std::size_t Other>
    PlainText& Text(const PlainText<Other>& text) noexcept {
        return Text(text.Get());
    }
    // `text` as the next item of a list: after ", " unless it is the first.
    PlainText& Listed(const char* text) noexcept {
        if (length_ != 0) Text(", ");
        return Text(text);
    }
    // `text` in double quotes.
    PlainText& Quoted(const char* text, std::size_t most = Capacity) noexcept {
        if (text == nullptr) return Text("(none)");
        Put('"');
        Text(text, most);
        Put('"');
        return *this;
    }
    PlainText& Decimal(std::uint64_t value) noexcept {
        char digits[20];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count != 0) Put(digits[--count]);
        return *this;
    }
    // "0x" and eight upper-case digits.
    PlainText& Hex(std::uint32_t value) noexcept {
        char text[SERIALKIV_HEX_TEXT_SIZE];
        return Text(SerialKivHexText(value, text));
    }

    // The text with a line end after it: at most Capacity + 1 bytes.
    const char* WithLineEnd() noexcept {
        bytes_[length_] = '\n';
        bytes_[length_ + 1] = '\0';
        return bytes_;
    }
    const char* Get() const noexcept { return bytes_; }
    std::size_t Length() const noexcept { return length_; }
    bool Empty() const noexcept { return length_ == 0; }
    void Clear() noexcept { bytes_[length_ = 0] = '\0'; }

private:
    void Put(char c) noexcept {
        if (length_ == Capacity) return;
        bytes_[length_++] = c;
        bytes_[length_] = '\0';
    }

    char bytes_[Capacity + 2];  // room for a line end and the terminator
    std::size_t length_ = 0;
};

// One line as written: at most 255 bytes with its line end.
using DiagnosticsLine = PlainText<254>;
