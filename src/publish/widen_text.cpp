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
// the conversion's set-up. Copies the first `count` characters, the
// terminator ending it early; false, with the destination half written,
// as soon as one of them is not ASCII.
bool WidenAscii(WideChar* destination, const char* source, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(source[i]);
        if (byte >= 0x80) return false;
        destination[i] = byte;
        if (byte == 0) return true;
    }
    return true;
}

}  // namespace

WideChar* WidenText(WideChar* destination, const char* source, std::size_t count) {
    if (count == 0) return destination;
    if (!WidenAscii(destination, source, count)) {
        destination[0] = 0;
        if (!Convert(destination, source, count)) destination[0] = 0;
    }
    destination[count - 1] = 0;
    return destination;
}

void WideFieldText::Assign(const char* source) {
    // The field's own terminator bounds the fast copy; only a text that
    // needs the conversion is measured for it.
    if (WidenAscii(text_, source, kCapacity)) {
        text_[kCapacity - 1] = 0;
        return;
    }
    WidenText(text_, source, strnlen(source, kCapacity - 1) + 1);
}
