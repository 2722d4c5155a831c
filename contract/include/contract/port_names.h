// How a port is named in the driver's requests: "COM" and its COM number in
// decimal, without leading zeros, "COM1" to "COM256". The module names the
// ports it enumerates so, and the driver answers for no other spelling
// ("COM03", "COM3 ", "com3" address no port), so the tools read the names of
// a trace or a rack by the same rule. The module's query exports read a
// port name more leniently, as docs/exports.md says; that is their own.
#pragma once

#include <string_view>

#include "serialkiv/serial_driver.h"

inline constexpr std::string_view kPortNamePrefix = "COM";

// The COM number that `name` addresses, or 0 when it addresses none.
constexpr unsigned ComNumberOfPortName(std::string_view name) {
    if (!name.starts_with(kPortNamePrefix)) return 0;
    const std::string_view digits = name.substr(kPortNamePrefix.size());
    if (digits.empty() || digits.front() == '0') return 0;
    unsigned number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return 0;
        number = number * 10 + static_cast<unsigned>(digit - '0');
        if (number > SK_SERIAL_HIGHEST_COM_NUMBER) return 0;
    }
    return number;
}
