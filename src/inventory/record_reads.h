// Reading a record's fields from the driver in one attribute table read,
// in the order of the table's read column.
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
    char* destination;  // a field of kDriverTextSize bytes
    const char* missing;
};

namespace record_reads_detail {

template <class Record, std::size_t N>
constexpr std::size_t NumberReads(const RecordField<Record> (&fields)[N]) {
    std::size_t count = 0;
    for (const RecordField<Record>& field : fields)
        if (field.read != kNotRead && IsNumber(field)) ++count;
    return count;
}

// The name fields of a table's reads, in the order of its requests.
template <std::size_t N>
struct NameFields {
    AttributeNameField names[N] = {};
};

template <class Record, std::size_t N, std::size_t Reads>
constexpr NameFields<Reads> NameFieldsOf(const RecordField<Record> (&fields)[N], const ReadOrder<N>& order) {
    NameFields<Reads> fieldsOfNames;
    for (std::size_t i = 0; i < Reads; ++i) {
        const char* attribute = fields[order.rows[i]].attribute;
        for (std::size_t c = 0; attribute[c] != '\0'; ++c) fieldsOfNames.names[i][c] = attribute[c];
    }
    return fieldsOfNames;
}

// The bindings are put together when the module is compiled, all but the
// record's address: U32 reads come first in the read order, so the i-th
// read is the i-th U32 binding or the (i - numbers)-th text binding.
template <const auto& Fields, std::size_t Extra, class Record>
void ReadFields(const DriverChannel& channel, const char* resource, Record& record, const TextRead* extra) {
    static constexpr auto kOrder = ReadOrderOf(Fields);
    constexpr std::size_t kReads = kOrder.count;
    static constexpr NameFields<kReads> kNames = NameFieldsOf<Record, std::size(Fields), kReads>(Fields, kOrder);
    constexpr std::size_t kNumbers = NumberReads(Fields);
    constexpr std::size_t kTexts = kReads - kNumbers + Extra;
    U32AttributeBinding numbers[kNumbers];
    TextAttributeBinding texts[kTexts];
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        auto bind = [&]<std::size_t Read>(std::integral_constant<std::size_t, Read>) {
            constexpr const RecordField<Record>& field = Fields[kOrder.rows[Read]];
            if constexpr (IsNumber(field)) {
                constexpr auto member = std::get<U32 Record::*>(field.member);
                numbers[Read] = {&kNames.names[Read], &(record.*member), field.missing.number};
            } else {
                constexpr auto member = std::get<char(Record::*)[kInventoryTextSize]>(field.member);
                texts[Read - kNumbers] = {&kNames.names[Read], record.*member, field.missing.text};
            }
        };
        (bind(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<kReads>{});
    for (std::size_t i = 0; i < Extra; ++i)
        texts[kReads - kNumbers + i] = {extra[i].attribute, extra[i].destination, extra[i].missing};
    ReadAttributeTable(channel, resource, numbers, kNumbers, texts, kTexts);
}

}  // namespace record_reads_detail

// Reads the fields of `Fields` into `record`, each with its default where
// the driver does not answer; `extra` texts are read after the record's own.
template <const auto& Fields, class Record>
void ReadRecordFields(const DriverChannel& channel, const char* resource, Record& record) {
    record_reads_detail::ReadFields<Fields, 0>(channel, resource, record, nullptr);
}

template <const auto& Fields, class Record, std::size_t Extra>
void ReadRecordFields(const DriverChannel& channel, const char* resource, Record& record,
                      const TextRead (&extra)[Extra]) {
    record_reads_detail::ReadFields<Fields, Extra>(channel, resource, record, extra);
}
