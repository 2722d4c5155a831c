// Publishing a record's fields into the store properties that its table names.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include "inventory/record_fields.h"
#include "publish/text_property.h"

// Every published field of `Fields`, in the table's order: a U32 field with
// SetU32, a text field widened with SetString. After each, `written` is
// told its property. The walk over the table is made when the module is
// compiled: each write has its member and property as constants.
template <const auto& Fields, class Record, class Written>
void WritePublishedFields(const ObjectRef& object, const Record& record, Written&& written) {
    [&]<std::size_t... Row>(std::index_sequence<Row...>) {
        auto write = [&]<std::size_t R>(std::integral_constant<std::size_t, R>) {
            constexpr const RecordField<Record>& field = Fields[R];
            if constexpr (IsPublished(field)) {
                constexpr auto member = std::get<field.member.index()>(field.member);
                if constexpr (IsNumber(field)) {
                    CheckedSetU32(object, field.property, record.*member);
                } else {
                    SetTextProperty(object, field.property, record.*member);
                }
                written(field.property);
            }
        };
        (write(std::integral_constant<std::size_t, Row>{}), ...);
    }(std::make_index_sequence<std::size(Fields)>{});
}
