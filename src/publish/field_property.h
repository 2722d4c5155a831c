// Publishing a record's field into the store property that its table names.
#pragma once

#include "inventory/record_fields.h"
#include "publish/text_property.h"

// A U32 field with SetU32, a text field widened with SetString.
template <class Record>
void WriteFieldProperty(const ObjectRef& object, const RecordField<Record>& field, const Record& record) {
    if (IsNumber(field)) {
        CheckedSetU32(object, field.property, FieldNumber(field, record));
    } else {
        SetTextProperty(object, field.property, FieldText(field, record));
    }
}
