#include "widen_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace {

#if defined(_WIN32)
bool Convert(WideChar* destination, const char* source, std::size_t count) {
    const std::size_t converted = std::mbstowcs(destination, source, count);
    return converted != static_cast<std::size_t>(-1);
}
#else
// Puts one character as UTF-16 units at `written`, as many of them as fit
// below `count` (a character beyond the basic plane takes two surrogates);
// the new number of units written.
std::size_t PutUnits(wchar_t character, WideChar* destination, std::size_t written, std::size_t count) {
    const auto code = static_cast<std::uint32_t>(character);
    if (code < 0x10000) {
        destination[written++] = static_cast<WideChar>(code);
        return written;
    }
    destination[written++] = static_cast<WideChar>(0xD800 + ((code - 0x10000) >> 10));
    if (written < count) destination[written++] = static_cast<WideChar>(0xDC00 + ((code - 0x10000) & 0x3FF));
    return written;
}

// Wide text is 16-bit here while wchar_t holds whole characters: the
// standard library converts the text a run of characters at a time (one
// call per run rather than one per character: the conversion's set-up is
// most of its cost), and each character goes out as UTF-16 units, until
// the terminator or `count` units.
//
// A run of pairs can reach past the last unit that fits. Characters past it
// are never written; when the run holds an unconvertible one, the run is
// gone through again one character at a time, so that the text fails only
// if a character before that place cannot be converted.
bool Convert(WideChar* destination, const char* source, std::size_t count) {
    std::mbstate_t state{};
    std::size_t written = 0;
    bool singly = false;
    while (written < count) {
        wchar_t run[32];
        const char* runStart = source;
        const std::mbstate_t runState = state;
        const std::size_t wanted = singly ? 1 : std::min(std::size(run), count - written);
        const std::size_t converted = std::mbsrtowcs(run, &source, wanted, &state);
        if (converted == static_cast<std::size_t>(-1)) {
            if (singly) return false;
            source = runStart;
            state = runState;
            singly = true;
            continue;
        }
        for (std::size_t i = 0; i < converted && written < count; ++i) written = PutUnits(run[i], destination, written, count);
        if (source == nullptr) {  // the terminator was converted
            if (written < count) destination[written] = 0;
            return true;
        }
    }
    return true;
}
#endif

// Every multibyte encoding that a locale can have keeps the ASCII
// characters as single bytes of their own value, and so does every code
// page: a text of them widens unit for byte, whatever the locale, without
// the conversion's set-up. Copies `length` bytes as units, a loop that the
// compiler runs many bytes at a time; whether all of them were ASCII.
bool WidenAscii(WideChar* destination, const char* source, std::size_t length) {
    unsigned char seen = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(source[i]);
        destination[i] = byte;
        seen |= byte;
    }
    return seen < 0x80;
}

// WidenText with `length`, the characters among the first `count` that
// come before a terminator, already measured.
WideChar* WidenMeasured(WideChar* destination, const char* source, std::size_t count, std::size_t length) {
    if (WidenAscii(destination, source, length)) {
        destination[std::min(length, count - 1)] = 0;
        return destination;
    }
    destination[0] = 0;
    if (!Convert(destination, source, count)) destination[0] = 0;
    destination[count - 1] = 0;
    return destination;
}

}  // namespace

WideChar* WidenText(WideChar* destination, const char* source, std::size_t count) {
    if (count == 0) return destination;
    return WidenMeasured(destination, source, count, strnlen(source, count));
}

// The text and its terminator, or the first 64 characters when it has
// none before them (the 64th then gives way to the terminator).
void WideFieldText::Assign(const char* source) {
    const std::size_t length = strnlen(source, kCapacity);
    WidenMeasured(text_, source, std::min(length + 1, kCapacity), length);
}
