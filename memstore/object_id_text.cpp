/*
 * Converts identifiers to and from their braced text and orders them for maps. ParseObjectIdText
 * reads what ObjectIdText writes, in either letter case, and gives nullopt for anything else.
 */
#include "object_id_text.h"

#include <cstdio>
#include <cstring>

namespace memstore {

namespace {

std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

std::string ObjectIdText(const ObjectId& id) {
    // Room for 38 characters and the closing NUL.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(id.Data1),
                  id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                  id.Data4[6], id.Data4[7]);
    return text;
}

std::optional<ObjectId> ParseObjectIdText(std::string_view text) {
    // The digits in text order; Data1 to Data3 are numbers, Data4 bytes.
    static constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (text.size() != kShape.size()) return std::nullopt;
    unsigned char bytes[16] = {};
    unsigned digits = 0;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] != 'x') {
            if (text[i] != kShape[i]) return std::nullopt;
            continue;
        }
        const std::optional<unsigned> digit = HexDigit(text[i]);
        if (!digit) return std::nullopt;
        // Two digits fill a byte, the high one first: 5 then 8 gives 0x05, then 0x58.
        bytes[digits / 2] = static_cast<unsigned char>(bytes[digits / 2] << 4 | *digit);
        ++digits;
    }
    ObjectId id{};
    // Built by shifting, so the digits 00000001 give 1 whatever byte order the machine uses.
    id.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
               static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    id.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    id.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(id.Data4, bytes + 8, 8);
    return id;
}

bool ObjectIdLess::operator()(const ObjectId& a, const ObjectId& b) const {
    // This is memory order, not text order: on a little-endian machine a Data1 of 0x00000100
    // (bytes 00 01 00 00) sorts before 0x00000001 (bytes 01 00 00 00).
    return std::memcmp(&a, &b, sizeof(ObjectId)) < 0;
}

}  // namespace memstore
