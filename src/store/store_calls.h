// One checked call per host store method that the module makes. Each takes
// the interface as an InterfaceRef, passes the contract's constant
// arguments itself, and throws CcwzException on a negative status.
#pragma once

#include "serialkiv/host_interfaces.h"
#include "store/checked_call.h"
#include "serialkiv/identifiers.h"

using ObjectRef = HeldRef<IcwzObject>;
using StorageRef = HeldRef<IcwzStorage>;
using FastStorageRef = HeldRef<IcwzFastStorage>;
using ObjectQueryRef = HeldRef<IcwzObjectQuery>;
using EnumIdRef = HeldRef<IcwzEnumID>;
using EnumObjectRef = HeldRef<IcwzEnumObject>;

// IcwzObject
ObjectId CheckedGetID(const ObjectRef& object);
U32 CheckedIsType(const ObjectRef& object, const ObjectId& classId);
void CheckedSetI32(const ObjectRef& object, PropertyId property, I32 value);
void CheckedSetU32(const ObjectRef& object, PropertyId property, U32 value);
void CheckedSetString(const ObjectRef& object, PropertyId property, const WideChar* text);
// Empties the reference array.
HRESULT CheckedSetReferenceArray(const ObjectRef& object, PropertyId property);
U32 CheckedGetU32(const ObjectRef& object, PropertyId property);
// The text as the host allocated it, owned by the holder, which frees it
// with cwzFree. A text that a failing call still wrote is freed before the
// exception leaves.
[[nodiscard]] HostText CheckedGetString(const ObjectRef& object, PropertyId property);
// With capacity 0 and no array `count` receives the number of entries;
// otherwise up to `capacity` entries are written, each with a reference
// added for the caller, and `count` receives the number written.
HRESULT CheckedGetReferenceArray(const ObjectRef& object, PropertyId property, U32 capacity, IcwzObject** items,
                                 U32& count);
void CheckedAddToReferenceArray(const ObjectRef& object, PropertyId property, const ObjectRef& other);
void CheckedRemoveFromReferenceArray(const ObjectRef& object, PropertyId property, const ObjectRef& other);
// An enumerator over the ObjectIds of the object's RefParents. An empty
// holder with a success status means that there is nothing to walk.
EnumIdRef CheckedGetReferenceArrayAsEnum(const ObjectRef& object);

// IcwzStorage
ObjectQueryRef CheckedCreateObjectQuery(const StorageRef& storage, const ObjectId& classId);
ObjectRef CheckedCreateInstance(const StorageRef& storage, const ObjectId& classId);

// IcwzFastStorage
EnumObjectRef CheckedEnumObjects(const FastStorageRef& fastStorage, const ObjectQueryRef& query);
ObjectRef CheckedGetObject(const FastStorageRef& fastStorage, const ObjectId& id, const ObjectId& classId);
HRESULT CheckedRemoveObject(const FastStorageRef& fastStorage, const ObjectRef& object);

// The two walks, one item per call: status 0 delivers an item, any other
// non-negative status ends the walk. `fetched` is the host's to write.
HRESULT CheckedNext(const EnumIdRef& enumerator, ObjectId& id, U32& fetched);
// `object` receives the item only on success; a pointer that a failing
// call still wrote is released before the exception leaves.
HRESULT CheckedNext(const EnumObjectRef& enumerator, ObjectRef& object, U32& fetched);
