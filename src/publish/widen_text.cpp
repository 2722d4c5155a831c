#include "widen_text.h"

#include <cstring>
#include <cstdlib>
#include <cwchar>

#if !defined(_WIN32)
#include <cuchar>
#endif

namespace {

#if defined(_WIN32)
bool Convert(WideChar* destination, const char* source, std::size_t count) {
    const std::size_t converted = std::mbstowcs(destination, source, count);
    return converted != static_cast<std::size_t>(-1);
}
#else
// Wide text is 16-bit here while wchar_t is not: the conversion goes
// character by character into UTF-16 units.
bool Convert(WideChar* destination, const char* source, std::size_t count) {
    std::mbstate_t state{};
    const char* end = source + std::strlen(source) + 1;
    std::size_t written = 0;
    while (written < count) {
        char16_t unit = 0;
        const std::size_t used = std::mbrtoc16(&unit, source, static_cast<std::size_t>(end - source), &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) return false;
        destination[written++] = unit;
        if (used == static_cast<std::size_t>(-3)) continue;  // second unit of a pair, no input used
        if (unit == u'\0') return true;
        source += used;
    }
    return true;
}
#endif

}  // namespace

WideChar* WidenText(WideChar* destination, const char* source, std::size_t count) {
    if (count == 0) return destination;
    destination[0] = 0;
    if (!Convert(destination, source, count)) destination[0] = 0;
    destination[count - 1] = 0;
    return destination;
}

WideFieldText::WideFieldText(const char* source) {
    WidenText(text_, source, strnlen(source, kCapacity - 1) + 1);
}
