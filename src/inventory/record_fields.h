// One table per inventory record kind: for every field, the catalog entry
// of the driver attribute it is read from (which says what the field holds
// when the driver does not answer, and whether the expert sends changes of
// its property to the driver), where it sits in the record, the place of
// its read among the record's driver requests, and the store property that
// publishes it. Enumeration, publication and the expert all read the
// tables; a table's row order is the order in which publication writes the
// properties.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <variant>

#include "inventory/inventory_tables.h"
#include "contract/driver_attributes.h"
#include "serialkiv/identifiers.h"

// In a row's property column: the field is not published.
inline constexpr PropertyId kNotPublished = 0;
// In a row's attribute column: the field is composed, not read from the driver.
inline constexpr const DriverAttribute* kNotFromDriver = nullptr;
// In a row's read column: the driver is not asked for the field.
inline constexpr unsigned kNotRead = 0;

// An attribute's name as its requests carry it: a 64-byte field,
// zero-padded, made when the module is compiled.
struct RequestName {
    AttributeNameField field = {};
};

constexpr RequestName RequestNameOf(const DriverAttribute& attribute) {
    RequestName name;
    for (std::size_t c = 0; attribute.name[c] != '\0'; ++c) name.field[c] = attribute.name[c];
    return name;
}

// An attribute's name as a request carries it bare: its characters and its
// terminator only, made when the module is compiled, its size a constant.
template <std::size_t Size>
struct BareAttributeName {
    char text[Size];

    AttributeNameInput Input() const { return {text, static_cast<U32>(Size)}; }
};

template <const DriverAttribute& Attribute>
constexpr auto BareNameOf() {
    constexpr std::size_t kSize = std::string_view(Attribute.name).size() + 1;
    BareAttributeName<kSize> name{};
    for (std::size_t c = 0; c < kSize; ++c) name.text[c] = Attribute.name[c];
    return name;
}

// A U32 or a text field of a record: 64 bytes, or 8 for a port name.
template <class Record>
using FieldMember =
    std::variant<U32 Record::*, char (Record::*)[SK_SERIAL_TEXT_SIZE], char (Record::*)[kPortNameSize]>;

template <class Record>
struct RecordField {
    const DriverAttribute* attribute;  // kNotFromDriver: set by the module itself
    FieldMember<Record> member;
    unsigned read;        // 1 for the record's first driver request; kNotRead
    PropertyId property;  // kNotPublished
};

template <class Record>
constexpr bool IsNumber(const RecordField<Record>& field) {
    return std::holds_alternative<U32 Record::*>(field.member);
}

template <class Record>
constexpr bool IsPublished(const RecordField<Record>& field) {
    return field.property != kNotPublished;
}

// Whether the field is read from the driver, told by its read column: with
// the sanitizer's null checks compiled in, an address compared with null is
// no constant expression, so the attribute column cannot tell it.
template <class Record>
constexpr bool IsFromDriver(const RecordField<Record>& field) {
    return field.read != kNotRead;
}

// Whether the expert sends changes of the field's property to the driver.
template <class Record>
constexpr bool ApplySends(const RecordField<Record>& field) {
    return IsFromDriver(field) && field.attribute->hostSets != 0;
}

// The place in the catalog of the attribute named `name`, found by name
// (which no two entries share) so that it is a constant; the catalog's size
// for a name that it lacks.
constexpr std::size_t CatalogIndexOf(std::string_view name) {
    std::size_t index = 0;
    while (index < std::size(kDriverAttributes) && name != kDriverAttributes[index]->name) ++index;
    return index;
}

constexpr bool CatalogNamesAreDistinct() {
    for (std::size_t i = 0; i < std::size(kDriverAttributes); ++i)
        if (CatalogIndexOf(kDriverAttributes[i]->name) != i) return false;
    return true;
}
static_assert(CatalogNamesAreDistinct());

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

// What an attribute's catalog entry promises a record read: a name that
// fits the request, the kind of the field, the record kind that keeps it,
// a read at the time the record is read, and something that stands in for
// a refusal, a number for a U32 field and a text that fits for a text
// field.
template <class Record>
constexpr bool AttributeFitsField(const RecordField<Record>& field, unsigned owner, unsigned asked) {
    const DriverAttribute& attribute = *field.attribute;
    if (std::string_view(attribute.name).size() >= SK_SERIAL_NAME_FIELD_SIZE) return false;
    if ((attribute.kind == SK_ATTRIBUTE_NUMBER) != IsNumber(field)) return false;
    if ((attribute.owners & owner) == 0 || (attribute.asked & asked) == 0) return false;
    if (attribute.answerRequired != 0) return false;
    // A text stand-in that is missing makes this no constant, and fails the build.
    return IsNumber(field) || (std::holds_alternative<char (Record::*)[SK_SERIAL_TEXT_SIZE]>(field.member) &&
                               std::string_view(attribute.unansweredText).size() < SK_SERIAL_TEXT_SIZE);
}

// What the tables promise, checked when the module is compiled (a row read
// from the driver names its attribute, any other kNotFromDriver): every read
// has a place of its own among the record's requests, U32 reads before text reads
// (a table read sends every U32 request first); a read of an attribute
// that fits its field (above), made for a record of the kind `owner`
// that the module reads when `asked` says; a property of the type of its
// field; and only published U32 fields read from the driver sent back to it.
template <class Record, std::size_t N>
constexpr bool FieldsAreSound(const RecordField<Record> (&fields)[N], unsigned owner, unsigned asked) {
    const ReadOrder<N> order = ReadOrderOf(fields);
    std::size_t reads = 0;
    for (const RecordField<Record>& field : fields) {
        if (IsFromDriver(field)) {
            ++reads;
            if (!AttributeFitsField(field, owner, asked)) return false;
        }
        if (IsPublished(field) &&
            TypeOfProperty(field.property) != (IsNumber(field) ? PropertyType::Unsigned32 : PropertyType::Text))
            return false;
        if (ApplySends(field) && !(IsNumber(field) && IsPublished(field))) return false;
    }
    if (order.count != reads) return false;
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (fields[i].read != kNotRead && fields[i].read == fields[j].read) return false;
    for (std::size_t i = 1; i < order.count; ++i)
        if (!IsNumber(fields[order.rows[i - 1]]) && IsNumber(fields[order.rows[i]])) return false;
    return true;
}
