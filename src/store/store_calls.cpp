#include "store/store_calls.h"

#include <utility>

ObjectId CheckedGetID(const ObjectRef& object) { return CallCheckedForResult<ObjectId>(object, &IcwzObject::GetID); }

U32 CheckedIsType(const ObjectRef& object, const ObjectId& classId) {
    return CallCheckedForResult<U32>(object, &IcwzObject::IsType, 1u, &classId);
}

void CheckedSetI32(const ObjectRef& object, PropertyId property, I32 value) {
    CallChecked(object, &IcwzObject::SetI32, property, value);
}

void CheckedSetU32(const ObjectRef& object, PropertyId property, U32 value) {
    CallChecked(object, &IcwzObject::SetU32, property, value);
}

void CheckedSetString(const ObjectRef& object, PropertyId property, const WideChar* text) {
    CallChecked(object, &IcwzObject::SetString, property, text);
}

HRESULT CheckedSetReferenceArray(const ObjectRef& object, PropertyId property) {
    return CallChecked(object, &IcwzObject::SetReferenceArray, property, 0u, nullptr);
}

U32 CheckedGetU32(const ObjectRef& object, PropertyId property) {
    return CallCheckedForResult<U32>(object, &IcwzObject::GetU32, property);
}

HostText CheckedGetString(const ObjectRef& object, PropertyId property) {
    return CallCheckedForResult<HostText>(object, &IcwzObject::GetString, property);
}

HRESULT CheckedGetReferenceArray(const ObjectRef& object, PropertyId property, U32 capacity, IcwzObject** items,
                                 U32& count) {
    return CallChecked(object, &IcwzObject::GetReferenceArray, property, capacity, items, &count);
}

void CheckedAddToReferenceArray(const ObjectRef& object, PropertyId property, const ObjectRef& other) {
    CallChecked(object, &IcwzObject::AddToReferenceArray, property, other.Get());
}

void CheckedRemoveFromReferenceArray(const ObjectRef& object, PropertyId property, const ObjectRef& other) {
    CallChecked(object, &IcwzObject::RemoveFromReferenceArray, property, other.Get());
}

EnumIdRef CheckedGetReferenceArrayAsEnum(const ObjectRef& object) {
    return CallCheckedForResult<EnumIdRef>(object, &IcwzObject::GetReferenceArrayAsEnum, 0u, RefParents);
}

ObjectQueryRef CheckedCreateObjectQuery(const StorageRef& storage, const ObjectId& classId) {
    return CallCheckedForResult<ObjectQueryRef>(storage, &IcwzStorage::CreateObjectQuery, classId, 0u, 0u);
}

ObjectRef CheckedCreateInstance(const StorageRef& storage, const ObjectId& classId) {
    return CallCheckedForResult<ObjectRef>(storage, &IcwzStorage::CreateInstance, classId, 1u);
}

EnumObjectRef CheckedEnumObjects(const FastStorageRef& fastStorage, const ObjectQueryRef& query) {
    return CallCheckedForResult<EnumObjectRef>(fastStorage, &IcwzFastStorage::EnumObjects, query.Get());
}

ObjectRef CheckedGetObject(const FastStorageRef& fastStorage, const ObjectId& id, const ObjectId& classId) {
    return CallCheckedForResult<ObjectRef>(fastStorage, &IcwzFastStorage::GetObject, id, classId);
}

HRESULT CheckedRemoveObject(const FastStorageRef& fastStorage, const ObjectRef& object) {
    return CallChecked(fastStorage, &IcwzFastStorage::RemoveObject, object.Get());
}

HRESULT CheckedNext(const EnumIdRef& enumerator, ObjectId& id, U32& fetched) {
    return CallChecked(enumerator, &IcwzEnumID::Next, 1u, &id, &fetched);
}

HRESULT CheckedNext(const EnumObjectRef& enumerator, ObjectRef& object, U32& fetched) {
    object.Reset();
    ObjectRef delivered;
    const HRESULT result = CallChecked(enumerator, &IcwzEnumObject::Next, 1u, delivered.OutSlot(), &fetched);
    object = std::move(delivered);
    return result;
}
