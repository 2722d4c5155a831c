// Text composed for a diagnostics line in a fixed buffer: printable ASCII
// only, so that whatever bytes a host or driver handed over, the line stays
// one line of plain text; cut at the capacity, never written past it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "serialkiv/status_names.h"
#include "contract/bounded_text.h"

template <std::size_t Capacity>
class PlainText {
public:
    static constexpr std::size_t kCapacity = Capacity;

    PlainText() noexcept { bytes_[0] = '\0'; }

    // At most `most` bytes of `text`, up to its terminator; a byte outside
    // printable ASCII becomes '?'.
    PlainText& Text(const char* text, std::size_t most = Capacity) noexcept {
        if (text == nullptr) return Text("(none)");
        return Compose([&](Writer& writer) { writer.Text(text, most); });
    }
    template <std::size_t Other>
    PlainText& Text(const PlainText<Other>& text) noexcept {
        return Compose([&](Writer& writer) { writer.Text({text.Get(), text.Length()}); });
    }
    // `text` as the next item of a list: after ", " unless it is the first.
    PlainText& Listed(const char* text) noexcept {
        if (length_ != 0) Compose([](Writer& writer) { writer.Text(", "); });
        return Text(text);
    }
    // `text` in double quotes.
    PlainText& Quoted(const char* text, std::size_t most = Capacity) noexcept {
        if (text == nullptr) return Text("(none)");
        return Compose([&](Writer& writer) { writer.Text("\"").Text(text, most).Text("\""); });
    }
    PlainText& Decimal(std::uint64_t value) noexcept {
        return Compose([value](Writer& writer) { writer.Decimal(value); });
    }
    // "0x" and eight upper-case digits, as every tool writes statuses and
    // identifiers.
    PlainText& Hex(std::uint32_t value) noexcept {
        char text[SERIALKIV_HEX_TEXT_SIZE];
        SerialKivHexText(value, text);
        return Compose([&text](Writer& writer) { writer.Text({text, SERIALKIV_HEX_TEXT_SIZE - 1}); });
    }

    // The text with `lineEnd` (LF, or CR LF) after it: at most Capacity + 2
    // bytes.
    const char* WithLineEnd(const char* lineEnd) noexcept {
        std::size_t end = length_;
        for (std::size_t i = 0; i < kMostLineEnd && lineEnd[i] != '\0'; ++i) bytes_[end++] = lineEnd[i];
        bytes_[end] = '\0';
        return bytes_;
    }
    const char* Get() const noexcept { return bytes_; }
    std::size_t Length() const noexcept { return length_; }
    bool Empty() const noexcept { return length_ == 0; }
    void Clear() noexcept { bytes_[length_ = 0] = '\0'; }

private:
    using Writer = BoundedText<TextBytes::PrintableAscii>;

    // One piece written after what the text holds, cut at the capacity.
    template <class Write>
    PlainText& Compose(Write write) noexcept {
        Writer writer(bytes_, Capacity + 1, length_);
        write(writer);
        length_ = writer.Length();
        return *this;
    }

    static constexpr std::size_t kMostLineEnd = 2;
    char bytes_[Capacity + kMostLineEnd + 1];  // room for a line end and the terminator
    std::size_t length_ = 0;
};

// One line as written: at most 254 bytes before its line end.
using DiagnosticsLine = PlainText<254>;
