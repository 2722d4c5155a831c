// The fields of a board record.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "inventory/port_fields.h"
#include "inventory/record_fields.h"

// The attribute by which ports are grouped into boards, asked for on its own
// for every port on a board, before the board's fields are read.
inline constexpr auto kBoardKeyAttribute = BareNameOf<kAttributeUniqueId>();

// Publication writes the published rows in this order; the driver is asked
// in the order of the read column, through the port that the board was
// first met by.
// BusType is the upper-cased text of that port, not read again.
inline constexpr RecordField<BoardRecord> kBoardFields[] = {
    // attribute                  record member                  read       published as
    {kNotFromDriver,              &BoardRecord::DisplayName,     kNotRead,  PropBoardName},
    {kNotFromDriver,              &BoardRecord::IdentityText,    kNotRead,  PropBoardIdentity},
    {&kAttributeStandard,         &BoardRecord::Standard,        6,         PropBoardStandard},
    {&kAttributeIsolation,        &BoardRecord::Isolation,       7,         PropIsolation},
    {kNotFromDriver,              &BoardRecord::BusType,         kNotRead,  PropBusType},
    {&kAttributeSerialNumber,     &BoardRecord::SerialNumber,    1,         PropSerialNumber},
    {&kAttributeSlotNumber,       &BoardRecord::SlotNumber,      3,         PropSlotNumber},
    {&kAttributeNumberOfPorts,    &BoardRecord::NumberOfPorts,   2,         PropNumberOfPorts},
    {&kAttributeChassisNumber,    &BoardRecord::ChassisNumber,   4,         kNotPublished},
    {&kAttributeBoardName,        &BoardRecord::KIV_Name,        5,         kNotPublished},
};
static_assert(FieldsAreSound(kBoardFields, SK_ATTRIBUTE_OF_BOARD, SK_ASKED_OF_EACH_BOARD));

namespace board_fields_detail {

// The attributes that a detection asks for, each once, by their places in
// the catalog, in the order of its first request for each, with when it
// asks for them.
struct DetectionReads {
    static constexpr std::size_t kMost = std::size(kDriverAttributes);
    std::size_t attributes[kMost] = {};
    unsigned asked[kMost] = {};
    std::size_t count = 0;
    bool fits = true;  // every name in the catalog, and none twice beyond it

    constexpr void Add(std::string_view name, unsigned when) {
        const std::size_t attribute = CatalogIndexOf(name);
        for (std::size_t i = 0; i < count; ++i) {
            if (attributes[i] == attribute) {
                asked[i] |= when;
                return;
            }
        }
        if (attribute == kMost || count == kMost) {
            fits = false;
            return;
        }
        attributes[count] = attribute;
        asked[count++] = when;
    }

    template <class Record, std::size_t N>
    constexpr void AddTable(const RecordField<Record> (&fields)[N], unsigned when) {
        const ReadOrder<N> order = ReadOrderOf(fields);
        for (std::size_t i = 0; i < order.count; ++i) Add(fields[order.rows[i]].attribute->name, when);
    }
};

// The port's reads, its two board texts, the board key, then the board's
// reads.
constexpr DetectionReads ReadsOfDetection() {
    DetectionReads reads;
    reads.AddTable(kPortFields, SK_ASKED_OF_EVERY_PORT);
    reads.Add(kPortBusType.name.field, SK_ASKED_OF_EVERY_PORT);
    reads.Add(kPortBoardName.name.field, SK_ASKED_OF_EVERY_PORT);
    reads.Add(kBoardKeyAttribute.text, SK_ASKED_OF_BOARD_PORTS);
    reads.AddTable(kBoardFields, SK_ASKED_OF_EACH_BOARD);
    return reads;
}

// The catalog lists the attributes that a detection asks for in the order
// of its first request for each, and says of each when it is asked for, so
// that whoever walks the catalog asks as a detection does and counts its
// requests from it; the attributes that no detection asks for come after.
constexpr bool CatalogFollowsDetection() {
    constexpr unsigned kAtDetection = SK_ASKED_OF_EVERY_PORT | SK_ASKED_OF_BOARD_PORTS | SK_ASKED_OF_EACH_BOARD;
    const DetectionReads reads = ReadsOfDetection();
    if (!reads.fits) return false;
    for (std::size_t i = 0; i < std::size(kDriverAttributes); ++i) {
        const unsigned asked = kDriverAttributes[i]->asked & kAtDetection;
        if (i < reads.count ? reads.attributes[i] != i || asked != reads.asked[i] : asked != 0) return false;
    }
    return true;
}

}  // namespace board_fields_detail

static_assert(board_fields_detail::CatalogFollowsDetection());
