/*
 * Gives methods of the store interfaces a free-function form that throws CcwzException when the
 * call returns a negative status or the target holder is empty. A function builds a Site naming
 * the method, with the property where one applies, and hands it to CallChecked, or to
 * CallCheckedForResult when the last out argument is the result. Returned holders own what the
 * host wrote, so it is given back even if the call fails. Success does not promise an object: a
 * holder may still come back empty.
 */
#include "store/store_calls.h"

#include <utility>

namespace {

using Site = diagnostics::StoreCallSite;

// Every caller fails when the store reports success without handing out the
// object; the line says why.
void NoteIfNoObject(const ObjectRef& object, const char* what) {
    if (!object) diagnostics::Failure(what, status::Fail);
}

}  // namespace

ObjectId CheckedGetID(const ObjectRef& object) {
    return CallCheckedForResult<ObjectId>(Site{"IcwzObject::GetID", 0}, object, &IcwzObject::GetID);
}

U32 CheckedIsType(const ObjectRef& object, const ObjectId& classId) {
    return CallCheckedForResult<U32>(Site{"IcwzObject::IsType", 0}, object, &IcwzObject::IsType, 1u, &classId);
}

void CheckedSetI32(const ObjectRef& object, PropertyId property, I32 value) {
    CallChecked(Site{"IcwzObject::SetI32", property}, object, &IcwzObject::SetI32, property, value);
}

void CheckedSetU32(const ObjectRef& object, PropertyId property, U32 value) {
    CallChecked(Site{"IcwzObject::SetU32", property}, object, &IcwzObject::SetU32, property, value);
}

void CheckedSetString(const ObjectRef& object, PropertyId property, const WideChar* text) {
    CallChecked(Site{"IcwzObject::SetString", property}, object, &IcwzObject::SetString, property, text);
}

// Zero items and a null list empty the array. UnlinkAll does this only after RemoveFromEachListed,
// which reads the same array to find the other sides of the links.
HRESULT CheckedSetReferenceArray(const ObjectRef& object, PropertyId property) {
    return CallChecked(Site{"IcwzObject::SetReferenceArray", property}, object, &IcwzObject::SetReferenceArray,
                       property, 0u, nullptr);
}

U32 CheckedGetU32(const ObjectRef& object, PropertyId property) {
    return CallCheckedForResult<U32>(Site{"IcwzObject::GetU32", property}, object, &IcwzObject::GetU32, property);
}

HostText CheckedGetString(const ObjectRef& object, PropertyId property) {
    return CallCheckedForResult<HostText>(Site{"IcwzObject::GetString", property}, object, &IcwzObject::GetString,
                                          property);
}

// CollectReferences calls this twice: capacity 0 with null items to learn the count, then with an
// array of that size. The count is the host's own figure and can exceed the capacity: with room
// for 3 and a report of 5, the caller must stop at 3. The entries are raw pointers whose
// references the caller has to release.
HRESULT CheckedGetReferenceArray(const ObjectRef& object, PropertyId property, U32 capacity, IcwzObject** items,
                                 U32& count) {
    return CallChecked(Site{"IcwzObject::GetReferenceArray", property}, object, &IcwzObject::GetReferenceArray,
                       property, capacity, items, &count);
}

void CheckedAddToReferenceArray(const ObjectRef& object, PropertyId property, const ObjectRef& other) {
    CallChecked(Site{"IcwzObject::AddToReferenceArray", property}, object, &IcwzObject::AddToReferenceArray,
                property, other.Get());
}

void CheckedRemoveFromReferenceArray(const ObjectRef& object, PropertyId property, const ObjectRef& other) {
    CallChecked(Site{"IcwzObject::RemoveFromReferenceArray", property}, object,
                &IcwzObject::RemoveFromReferenceArray, property, other.Get());
}

// The result can be empty on success, and CheckedNext would throw status::Pointer on it, so
// MoveUnderParent tests it before walking.
EnumIdRef CheckedGetReferenceArrayAsEnum(const ObjectRef& object) {
    return CallCheckedForResult<EnumIdRef>(Site{"IcwzObject::GetReferenceArrayAsEnum", RefParents}, object,
                                           &IcwzObject::GetReferenceArrayAsEnum, 0u, RefParents);
}

ObjectQueryRef CheckedCreateObjectQuery(const StorageRef& storage, const ObjectId& classId) {
    return CallCheckedForResult<ObjectQueryRef>(Site{"IcwzStorage::CreateObjectQuery", 0}, storage,
                                                &IcwzStorage::CreateObjectQuery, classId, 0u, 0u);
}

ObjectRef CheckedCreateInstance(const StorageRef& storage, const ObjectId& classId) {
    ObjectRef created = CallCheckedForResult<ObjectRef>(Site{"IcwzStorage::CreateInstance", 0}, storage,
                                                        &IcwzStorage::CreateInstance, classId, 1u);
    // The empty reference still reaches the caller, which has to test it, as PublishPortObjects
    // does.
    NoteIfNoObject(created, "IcwzStorage::CreateInstance handed out no object");
    return created;
}

EnumObjectRef CheckedEnumObjects(const FastStorageRef& fastStorage, const ObjectQueryRef& query) {
    return CallCheckedForResult<EnumObjectRef>(Site{"IcwzFastStorage::EnumObjects", 0}, fastStorage,
                                               &IcwzFastStorage::EnumObjects, query.Get());
}

ObjectRef CheckedGetObject(const FastStorageRef& fastStorage, const ObjectId& id, const ObjectId& classId) {
    ObjectRef found = CallCheckedForResult<ObjectRef>(Site{"IcwzFastStorage::GetObject", 0}, fastStorage,
                                                      &IcwzFastStorage::GetObject, id, classId);
    NoteIfNoObject(found, "IcwzFastStorage::GetObject handed out no object");
    return found;
}

HRESULT CheckedRemoveObject(const FastStorageRef& fastStorage, const ObjectRef& object) {
    return CallChecked(Site{"IcwzFastStorage::RemoveObject", 0}, fastStorage, &IcwzFastStorage::RemoveObject,
                       object.Get());
}

// The end of the walk arrives as a non-negative status other than Ok, which is returned and not
// thrown, so loops compare with status::Ok.
HRESULT CheckedNext(const EnumIdRef& enumerator, ObjectId& id, U32& fetched) {
    return CallChecked(Site{"IcwzEnumID::Next", 0}, enumerator, &IcwzEnumID::Next, 1u, &id, &fetched);
}

HRESULT CheckedNext(const EnumObjectRef& enumerator, ObjectRef& object, U32& fetched) {
    object.Reset();
    // The host writes into this local holder, so if the call throws, whatever it left there is
    // released and the caller's object stays empty.
    ObjectRef delivered;
    const HRESULT result = CallChecked(Site{"IcwzEnumObject::Next", 0}, enumerator, &IcwzEnumObject::Next, 1u,
                                       delivered.OutSlot(), &fetched);
    object = std::move(delivered);
    return result;
}
