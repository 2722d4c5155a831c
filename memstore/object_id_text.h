// The braced text form of an identifier:
// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper-case hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "serialkiv/abi_types.h"

namespace memstore {

std::string ObjectIdText(const ObjectId& id);

// Either case of hexadecimal digits; nothing before or after the braces.
std::optional<ObjectId> ParseObjectIdText(std::string_view text);

// Orders identifiers by their 16 bytes, for maps.
struct ObjectIdLess {
    bool operator()(const ObjectId& a, const ObjectId& b) const;
};

}  // namespace memstore
