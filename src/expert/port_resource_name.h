// The name by which the driver's requests address a port: the port name
// from the store as 8-bit text of at most 7 characters in a fixed field.
#pragma once

#include <cstddef>
#include <optional>

#include "contract/limits.h"
#include "serialkiv/abi_types.h"

struct ResourceName {
    char text[kPortNameSize] = {};
};

// Converts the port name that the store handed out with the standard
// library's wide-to-multibyte conversion in the current locale. A name that
// the locale cannot convert becomes the empty name. Refused (none): no text
// at all, or a name of more than 7 characters, wide or after conversion,
// since cutting it could address another port. An overlong name is
// refused without being walked to its end.
std::optional<ResourceName> ResourceNameOf(const WideChar* portName);
