#include "expert/port_resource_name.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <cuchar>
#include <cwchar>
#endif

namespace {

// Room for the conversion of the longest accepted name and its terminator,
// whatever the locale: no character takes more than MB_LEN_MAX bytes.
constexpr std::size_t kConversionSize = (kMaxPortNameLength + 1) * MB_LEN_MAX;
using ConversionBuffer = char[kConversionSize];

bool LongerThanAccepted(const WideChar* name) {
    for (std::size_t length = 0; length <= kMaxPortNameLength; ++length) {
        if (name[length] == 0) return false;
    }
    return true;
}

#if defined(_WIN32)
bool Convert(const WideChar* name, ConversionBuffer& converted) {
    return std::wcstombs(converted, name, kConversionSize) != static_cast<std::size_t>(-1);
}
#else
// Wide text is 16-bit here while wchar_t is not: the name goes unit by unit
// through c16rtomb, its terminator included, which also ends a shift state.
bool Convert(const WideChar* name, ConversionBuffer& converted) {
    std::mbstate_t state{};
    std::size_t used = 0;
    for (const WideChar* unit = name;; ++unit) {
        const std::size_t written = std::c16rtomb(converted + used, *unit, &state);
        if (written == static_cast<std::size_t>(-1)) return false;
        used += written;
        if (*unit == 0) return true;
    }
}
#endif

// The name beyond ASCII: converted in the current locale.
std::optional<ResourceName> Converted(const WideChar* portName) {
    if (LongerThanAccepted(portName)) return std::nullopt;
    ResourceName resource;
    ConversionBuffer converted = {};
    if (!Convert(portName, converted)) return resource;
    const std::size_t length = strnlen(converted, kConversionSize);
    if (length > kMaxPortNameLength) return std::nullopt;
    std::memcpy(resource.text, converted, length + 1);
    return resource;
}

}  // namespace

// Every locale's multibyte encoding, and every code page, keeps the ASCII
// characters as single bytes of their own value: a name of them is its own
// conversion, copied in the one walk that also finds where it ends.
std::optional<ResourceName> ResourceNameOf(const WideChar* portName) {
    if (portName == nullptr) return std::nullopt;
    ResourceName ascii;
    for (std::size_t i = 0; i <= kMaxPortNameLength; ++i) {
        const WideChar unit = portName[i];
        if (unit >= 0x80) return Converted(portName);
        ascii.text[i] = static_cast<char>(unit);
        if (unit == 0) return ascii;
    }
    return std::nullopt;
}
