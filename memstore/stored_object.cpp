// The store's objects: values, reference arrays and the walk over an array.
#include <algorithm>
#include <cstring>

#include "serialkiv/cwzutils.h"
#include "store_interfaces.h"

namespace memstore {

namespace {

// Keeps one object's property values and reference arrays and serves the host's reads and edits of
// them. The host methods describe themselves in a StoreCall and pass their work to the store's
// Run, directly or through StoreValue and EditArray. Each property access first checks that the
// property number's type fits the method. Arrays hold identifiers instead of pointers, so reading
// one looks its objects up again and takes references only for those still in the store. Text is
// converted on the way in and copied into a fresh allocation on the way out.
std::u16string FromHostText(const WideChar* text) {
    std::u16string converted;
    // Stops at the first zero unit, so the text must not be null; SetString tests that before it
    // converts.
    for (; *text != 0; ++text) converted.push_back(static_cast<char16_t>(*text));
    return converted;
}

// A copy for the caller, allocated with cwzAlloc; null when none can be had.
WideChar* ToHostText(const std::u16string& text) {
    // One unit more than the text for the closing zero: "COM1" takes five. The size is passed in
    // bytes.
    auto* copy = static_cast<WideChar*>(cwzAlloc(static_cast<U32>((text.size() + 1) * sizeof(WideChar))));
    if (copy == nullptr) return nullptr;
    for (std::size_t i = 0; i < text.size(); ++i) copy[i] = static_cast<WideChar>(text[i]);
    copy[text.size()] = 0;
    return copy;
}

bool Lists(const std::vector<ObjectId>& array, const ObjectId& id) {
    return std::any_of(array.begin(), array.end(), [&](const ObjectId& listed) { return SameObjectId(listed, id); });
}

}  // namespace

HRESULT SK_STDCALL StoredObject::GetID(ObjectId* id) {
    StoreCall call = Call(StoreMethod::GetID);
    call.out = id;
    return store_.Run(call, [&] {
        if (id == nullptr) return status::Pointer;
        *id = id_;
        return status::Ok;
    });
}

// The answer is 0 for a matching class and 1 for another, the reverse of a truth value. The status
// is Ok in both cases, so callers must read the result.
HRESULT SK_STDCALL StoredObject::IsType(U32 one, const ObjectId* classId, U32* result) {
    StoreCall call = Call(StoreMethod::IsType);
    call.number = one;
    if (classId != nullptr) call.classId = *classId;
    call.out = result;
    return store_.Run(call, [&] {
        if (classId == nullptr || result == nullptr) return status::Pointer;
        if (one != 1) return status::InvalidArg;
        *result = SameObjectId(*classId, classId_) ? 0 : 1;
        return status::Ok;
    });
}

HRESULT SK_STDCALL StoredObject::SetI32(U32 property, I32 value) {
    StoreCall call = Call(StoreMethod::SetI32);
    // The report carries the bits, so -1 shows as 0xFFFFFFFF; the value that gets stored stays
    // signed.
    call.number = static_cast<U32>(value);
    return StoreValue(call, property, PropertyType::Signed32, value);
}

HRESULT SK_STDCALL StoredObject::SetU32(U32 property, U32 value) {
    StoreCall call = Call(StoreMethod::SetU32);
    call.number = value;
    return StoreValue(call, property, PropertyType::Unsigned32, value);
}

HRESULT SK_STDCALL StoredObject::SetString(U32 property, const WideChar* text) {
    StoreCall call = Call(StoreMethod::SetString);
    if (text == nullptr) {
        // This path bypasses StoreValue, which otherwise fills in the property. It still goes
        // through Run so that the refused call is reported like the others.
        call.property = property;
        return store_.Run(call, [] { return status::Pointer; });
    }
    call.text = FromHostText(text);
    // The value to store is copied from call.text before Run starts, so a hook that changes the
    // call's text does not change what is stored.
    return StoreValue(call, property, PropertyType::Text, call.text);
}

HRESULT SK_STDCALL StoredObject::SetReferenceArray(U32 property, U32 count, IcwzObject* const* items) {
    StoreCall call = Call(StoreMethod::SetReferenceArray);
    call.property = property;
    call.number = count;
    return store_.Run(call, [&] {
        std::vector<ObjectId>* array = Array(property);
        if (array == nullptr) return status::InvalidArg;
        if (count > 0 && items == nullptr) return status::Pointer;
        // Collected in full before the old array is replaced, so one unknown item leaves the
        // property as it was. Duplicates are kept in the order given, and a count of 0 empties the
        // array.
        std::vector<ObjectId> listed;
        for (U32 i = 0; i < count; ++i) {
            const StoredObject* item = store_.Resolve(items[i]);
            if (item == nullptr) return status::InvalidArg;
            listed.push_back(item->Id());
        }
        *array = std::move(listed);
        return status::Ok;
    });
}

HRESULT SK_STDCALL StoredObject::GetU32(U32 property, U32* value) {
    StoreCall call = Call(StoreMethod::GetU32);
    call.property = property;
    call.out = value;
    return store_.Run(call, [&] {
        if (value == nullptr) return status::Pointer;
        const PropertyValue* stored = nullptr;
        // The type check in ReadValue must come before std::get, which throws when the variant
        // holds another type. A signed property is therefore refused here with InvalidArg.
        if (const HRESULT hr = ReadValue(property, PropertyType::Unsigned32, stored); hr != status::Ok) return hr;
        *value = std::get<U32>(*stored);
        return status::Ok;
    });
}

HRESULT SK_STDCALL StoredObject::GetString(U32 property, WideChar** text) {
    StoreCall call = Call(StoreMethod::GetString);
    call.property = property;
    call.out = text;
    return store_.Run(call, [&] {
        if (text == nullptr) return status::Pointer;
        *text = nullptr;
        const PropertyValue* stored = nullptr;
        if (const HRESULT hr = ReadValue(property, PropertyType::Text, stored); hr != status::Ok) return hr;
        *text = ToHostText(std::get<std::u16string>(*stored));
        // The conversion returns null only when the allocation fails; an empty text still yields a
        // buffer holding the closing zero.
        return *text != nullptr ? status::Ok : status::OutOfMemory;
    });
}

HRESULT SK_STDCALL StoredObject::GetReferenceArray(U32 property, U32 capacity, IcwzObject** items, U32* count) {
    StoreCall call = Call(StoreMethod::GetReferenceArray);
    call.property = property;
    call.number = capacity;
    call.out = items;
    call.count = count;
    return store_.Run(call, [&] {
        if (count == nullptr || (capacity > 0 && items == nullptr)) return status::Pointer;
        const std::vector<ObjectId>* array = Array(property);
        if (array == nullptr) return status::InvalidArg;
        // A capacity of 0 asks for the size alone: the full length is returned, no references are
        // taken and items may be null.
        if (capacity == 0) {
            *count = static_cast<U32>(array->size());
            return status::Ok;
        }
        // A short buffer is not an error. With five entries and a capacity of 3, three are
        // written, the count is 3 and the status is Ok, so only the size query tells the full
        // length.
        const U32 written = std::min(capacity, static_cast<U32>(array->size()));
        for (U32 i = 0; i < written; ++i) {
            // A removed object leaves a null in its slot and still counts, which keeps slots in
            // step with the array. Callers must test each entry before using it.
            StoredObject* entry = store_.FindInStore((*array)[i]);
            if (entry != nullptr) entry->TakeReferenceForCaller();
            items[i] = entry;
        }
        *count = written;
        return status::Ok;
    });
}

HRESULT SK_STDCALL StoredObject::AddToReferenceArray(U32 property, IcwzObject* other) {
    // The lambda captures nothing, as ArrayEdit is a plain function pointer. Only this object's
    // array changes; a matching entry in the other object takes a call of its own.
    return EditArray(StoreMethod::AddToReferenceArray, property, other, [](std::vector<ObjectId>& array, const ObjectId& id) {
        if (Lists(array, id)) return status::False;
        array.push_back(id);
        return status::Ok;
    });
}

HRESULT SK_STDCALL StoredObject::RemoveFromReferenceArray(U32 property, IcwzObject* other) {
    return EditArray(StoreMethod::RemoveFromReferenceArray, property, other, [](std::vector<ObjectId>& array, const ObjectId& id) {
        // Takes out the first match only. SetReferenceArray lets duplicates in, so removing A from
        // A, B, A leaves B, A.
        const auto listed = std::find_if(array.begin(), array.end(), [&](const ObjectId& entry) { return SameObjectId(entry, id); });
        if (listed == array.end()) return status::False;
        array.erase(listed);
        return status::Ok;
    });
}

HRESULT SK_STDCALL StoredObject::GetReferenceArrayAsEnum(U32 zero, U32 property, IcwzEnumID** out) {
    StoreCall call = Call(StoreMethod::GetReferenceArrayAsEnum);
    call.property = property;
    call.number = zero;
    call.out = out;
    return store_.Run(call, [&] {
        if (out == nullptr) return status::Pointer;
        *out = nullptr;
        const std::vector<ObjectId>* array = Array(property);
        if (array == nullptr || zero != 0) return status::InvalidArg;
        // The enumerator gets its own copy of the array, so later edits do not disturb a walk
        // under way.
        return HandOut(store_.Keep(std::make_unique<IdEnumerator>(store_, id_, property, *array)), out);
    });
}

std::string StoredObject::Describe() const {
    return "object " + ObjectIdText(id_) + (inStore_ ? "" : " (removed)");
}

HRESULT StoredObject::StoreValue(StoreCall& call, U32 property, PropertyType kind, const PropertyValue& value) {
    call.property = property;
    return store_.Run(call, [&] {
        // Tested inside the work, so that a call with the wrong type of property is still reported
        // before it is refused.
        if (TypeOfProperty(property) != kind) return status::InvalidArg;
        values_[property] = value;
        return status::Ok;
    });
}

// Sets `stored` only on Ok, and then to point into values_, so it should be read before the
// property can change. A property that was never set gives kNotFound.
HRESULT StoredObject::ReadValue(U32 property, PropertyType kind, const PropertyValue*& stored) const {
    if (TypeOfProperty(property) != kind) return status::InvalidArg;
    const auto found = values_.find(property);
    if (found == values_.end()) return kNotFound;
    stored = &found->second;
    return status::Ok;
}

HRESULT StoredObject::EditArray(StoreMethod method, U32 property, IcwzObject* other, ArrayEdit edit) {
    StoreCall call = Call(method);
    call.property = property;
    // Resolved ahead of Run to name the other object in the report. The work then tells a null
    // pointer (Pointer) from one that the store does not know (InvalidArg).
    const StoredObject* named = store_.Resolve(other);
    if (named != nullptr) call.other = named->Id();
    return store_.Run(call, [&] {
        std::vector<ObjectId>* array = Array(property);
        if (array == nullptr) return status::InvalidArg;
        if (other == nullptr) return status::Pointer;
        if (named == nullptr) return status::InvalidArg;
        return edit(*array, named->Id());
    });
}

std::vector<ObjectId>* StoredObject::Array(U32 property) {
    if (TypeOfProperty(property) != PropertyType::References) return nullptr;
    // Indexing creates an empty array on first use, even for a read. An unset reference property
    // thus reads as empty with Ok, where an unset value gives kNotFound.
    return &arrays_[property];
}

}  // namespace memstore
