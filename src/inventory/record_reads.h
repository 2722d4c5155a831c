// Reading a record's fields from the driver in one attribute table read,
// in the order of the table's read column.
#pragma once

#include <cstring>

#include "driver/attribute_table.h"
#include "inventory/record_fields.h"

// A text read along with a record's own, kept outside the record.
struct TextRead {
    const char* attribute;
    char* destination;  // a field of kDriverTextSize bytes
    const char* missing;
};

namespace record_reads_detail {

inline void NameInto(char (&field)[kAttributeNameSize], const char* attribute) {
    std::memcpy(field, attribute, std::strlen(attribute));
}

template <class Record, std::size_t N>
constexpr std::size_t NumberReads(const RecordField<Record> (&fields)[N]) {
    std::size_t count = 0;
    for (const RecordField<Record>& field : fields)
        if (field.read != kNotRead && IsNumber(field)) ++count;
    return count;
}

template <const auto& Fields, std::size_t Extra, class Record>
void ReadFields(const DriverChannel& channel, const char* resource, Record& record, const TextRead* extra) {
    static constexpr auto kOrder = ReadOrderOf(Fields);
    constexpr std::size_t kNumbers = NumberReads(Fields);
    constexpr std::size_t kTexts = kOrder.count - kNumbers + Extra;
    U32AttributeBinding numbers[kNumbers] = {};
    TextAttributeBinding texts[kTexts] = {};
    std::size_t number = 0;
    std::size_t text = 0;
    for (std::size_t i = 0; i < kOrder.count; ++i) {
        const RecordField<Record>& field = Fields[kOrder.rows[i]];
        if (IsNumber(field)) {
            U32AttributeBinding& binding = numbers[number++];
            NameInto(binding.name, field.attribute);
            binding.destination = &(record.*std::get<U32 Record::*>(field.member));
            binding.defaultValue = field.missing.number;
        } else {
            TextAttributeBinding& binding = texts[text++];
            NameInto(binding.name, field.attribute);
            binding.destination = record.*std::get<char(Record::*)[kInventoryTextSize]>(field.member);
            binding.defaultValue = field.missing.text;
        }
    }
    for (std::size_t i = 0; i < Extra; ++i) {
        TextAttributeBinding& binding = texts[text++];
        NameInto(binding.name, extra[i].attribute);
        binding.destination = extra[i].destination;
        binding.defaultValue = extra[i].missing;
    }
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
