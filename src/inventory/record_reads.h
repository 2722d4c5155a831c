// Reading a record's fields from the driver, in the order of the table's
// read column.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "driver/attribute_table.h"
#include "inventory/record_fields.h"

// A text read along with a record's own, kept outside the record.
struct TextRead {
    const AttributeNameField* attribute;
    char (*destination)[SK_SERIAL_TEXT_SIZE];
    const char* missing;
};

namespace record_reads_detail {

// The name fields of a table's reads, in the order of its requests.
template <std::size_t N>
struct NameFields {
    RequestName names[N] = {};
};

template <class Record, std::size_t N, std::size_t Reads>
constexpr NameFields<Reads> NameFieldsOf(const RecordField<Record> (&fields)[N], const ReadOrder<N>& order) {
    NameFields<Reads> fieldsOfNames;
    for (std::size_t i = 0; i < Reads; ++i) fieldsOfNames.names[i] = RequestNameOf(*fields[order.rows[i]].attribute);
    return fieldsOfNames;
}

// Every read is put together when the module is compiled: its name field,
// the member it fills and its default are constants of its request, and
// nothing is gathered at run time before the requests go out.
template <const auto& Fields, class Record>
void ReadFields(const DriverChannel& channel, const char* resource, Record& record) {
    static constexpr auto kOrder = ReadOrderOf(Fields);
    constexpr std::size_t kReads = kOrder.count;
    static constexpr NameFields<kReads> kNames = NameFieldsOf<Record, std::size(Fields), kReads>(Fields, kOrder);
    [&]<std::size_t... Read>(std::index_sequence<Read...>) {
        auto read = [&]<std::size_t R>(std::integral_constant<std::size_t, R>) {
            constexpr const RecordField<Record>& field = Fields[kOrder.rows[R]];
            if constexpr (IsNumber(field)) {
                constexpr auto member = std::get<U32 Record::*>(field.member);
                ReadU32Attribute(channel, resource, kNames.names[R].field, record.*member,
                                 field.attribute->unansweredNumber);
            } else {
                constexpr auto member = std::get<char(Record::*)[SK_SERIAL_TEXT_SIZE]>(field.member);
                ReadTextAttribute(channel, resource, kNames.names[R].field, record.*member,
                                  field.attribute->unansweredText);
            }
        };
        (read(std::integral_constant<std::size_t, Read>{}), ...);
    }(std::make_index_sequence<kReads>{});
}

}  // namespace record_reads_detail

// Reads the fields of `Fields` into `record`, each with its default where
// the driver does not answer; `extra` texts are read after the record's own.
template <const auto& Fields, class Record>
void ReadRecordFields(const DriverChannel& channel, const char* resource, Record& record) {
    record_reads_detail::ReadFields<Fields>(channel, resource, record);
}

template <const auto& Fields, class Record, std::size_t Extra>
void ReadRecordFields(const DriverChannel& channel, const char* resource, Record& record,
                      const TextRead (&extra)[Extra]) {
    record_reads_detail::ReadFields<Fields>(channel, resource, record);
    for (const TextRead& text : extra) ReadTextAttribute(channel, resource, *text.attribute, *text.destination, text.missing);
}
