// One table per inventory record kind: for every field, the driver
// attribute it is read from, where it sits in the record, what it holds
// when the driver does not answer, the place of its read among the
// record's driver requests, the store property that publishes it, and
// whether the expert sends changes of that property to the driver.
// Enumeration, publication and the expert all read the tables; a table's
// row order is the order in which publication writes the properties.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <variant>

#include "inventory/inventory_tables.h"
#include "serialkiv/identifiers.h"

// In a row's property column: the field is not published.
inline constexpr PropertyId kNotPublished = 0;
// In a row's attribute column: the field is composed, not read from the driver.
inline constexpr const char* kNotFromDriver = nullptr;
// In a row's read column: the driver is not asked for the field.
inline constexpr unsigned kNotRead = 0;
inline constexpr bool kApplySends = true;

// A U32 or a text field of a record: 64 bytes, or 8 for a port name.
template <class Record>
using FieldMember =
    std::variant<U32 Record::*, char (Record::*)[kInventoryTextSize], char (Record::*)[kPortNameSize]>;

// What a field holds when the driver does not answer: a number for a U32
// field, a text for a text field.
struct FieldDefault {
    constexpr FieldDefault() = default;
    constexpr FieldDefault(U32 value) : number(value) {}
    constexpr FieldDefault(const char* value) : text(value) {}
    U32 number = 0;
    const char* text = nullptr;
};

template <class Record>
struct RecordField {
    const char* attribute;  // kNotFromDriver: set by the module itself
    FieldMember<Record> member;
    FieldDefault missing;
    unsigned read;        // 1 for the record's first driver request; kNotRead
    PropertyId property;  // kNotPublished
    bool applySends = false;
};

template <class Record>
constexpr bool IsNumber(const RecordField<Record>& field) {
    return std::holds_alternative<U32 Record::*>(field.member);
}

template <class Record>
constexpr bool IsPublished(const RecordField<Record>& field) {
    return field.property != kNotPublished;
}

// The value of a U32 field in `record`.
template <class Record>
U32 FieldNumber(const RecordField<Record>& field, const Record& record) {
    return record.*std::get<U32 Record::*>(field.member);
}

// The text of a text field in `record`.
template <class Record>
const char* FieldText(const RecordField<Record>& field, const Record& record) {
    return std::visit(
        [&](auto member) -> const char* {
            if constexpr (std::is_same_v<decltype(member), U32 Record::*>) {
                throw std::bad_variant_access();
            } else {
                return record.*member;
            }
        },
        field.member);
}

// The driver attribute of the row of `fields` that fills `member`;
// kNotFromDriver when no row reads it from the driver.
template <class Record, std::size_t N, class Field>
constexpr const char* AttributeOf(const RecordField<Record> (&fields)[N], Field Record::*member) {
    for (const RecordField<Record>& field : fields)
        if (std::holds_alternative<Field Record::*>(field.member) && std::get<Field Record::*>(field.member) == member)
            return field.attribute;
    return kNotFromDriver;
}

// The rows of the fields read from the driver, in the order of their
// requests.
template <std::size_t N>
struct ReadOrder {
    std::size_t rows[N] = {};
    std::size_t count = 0;
};

template <class Record, std::size_t N>
constexpr ReadOrder<N> ReadOrderOf(const RecordField<Record> (&fields)[N]) {
    ReadOrder<N> order;
    for (unsigned place = 1; place <= N; ++place)
        for (std::size_t row = 0; row < N; ++row)
            if (fields[row].read == place) order.rows[order.count++] = row;
    return order;
}

// What the tables promise, checked when the module is compiled: every read
// has a place of its own among the record's requests, U32 reads before text reads
// (a table read sends every U32 request first); a text read into a 64-byte
// field with a text default and a name that fits the request; a property of
// the type of its field; and only published U32 fields read from the driver
// sent back to it.
template <class Record, std::size_t N>
constexpr bool FieldsAreSound(const RecordField<Record> (&fields)[N]) {
    const ReadOrder<N> order = ReadOrderOf(fields);
    std::size_t reads = 0;
    for (const RecordField<Record>& field : fields) {
        const bool fromDriver = field.attribute != kNotFromDriver;
        if (fromDriver != (field.read != kNotRead)) return false;
        if (fromDriver) {
            ++reads;
            if (std::string_view(field.attribute).size() >= kAttributeNameSize) return false;
            if (IsNumber(field) ? field.missing.text != nullptr : field.missing.text == nullptr) return false;
            if (!IsNumber(field) && !std::holds_alternative<char (Record::*)[kInventoryTextSize]>(field.member))
                return false;
        }
        if (IsPublished(field) &&
            TypeOfProperty(field.property) != (IsNumber(field) ? PropertyType::Unsigned32 : PropertyType::Text))
            return false;
        if (field.applySends && !(IsNumber(field) && fromDriver && IsPublished(field))) return false;
    }
    if (order.count != reads) return false;
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (fields[i].read != kNotRead && fields[i].read == fields[j].read) return false;
    for (std::size_t i = 1; i < order.count; ++i)
        if (!IsNumber(fields[order.rows[i - 1]]) && IsNumber(fields[order.rows[i]])) return false;
    return true;
}
