// An in-memory configuration store: objects with an identifier, a class,
// U32, I32 and text properties and reference arrays, reached through the
// host interfaces IcwzStorage, IcwzFastStorage, IcwzObject, IcwzEnumID,
// IcwzEnumObject and the object query, slot for slot as the binary
// interface lays them out.
//
// Behaviour where the interfaces leave it to the store:
// - Properties are typed by the top byte of their number (PropertyType of
//   serialkiv/identifiers.h); a call of the wrong type, a
//   constant argument other than the contract's, and a pointer that is not
//   one of this store's answer E_INVALIDARG; a missing out or in pointer
//   E_POINTER; reading a property that was never set, or an object that is
//   not (or no longer) in the store, kNotFound.
// - IsType writes 0 when the object is of the class and 1 when it is not.
// - Reference arrays are ordered lists of ObjectIds. Adding an object that
//   the array lists already, or removing one it does not list, changes
//   nothing and answers S_FALSE. An entry whose object has been removed
//   from the store is handed out as a null pointer.
// - New objects get identifiers numbered from 1 ({00000001-0000-0000-806D-
//   656D73746F72}, ...), skipping those in use: the same calls give the
//   same identifiers.
// - Enumerations walk objects in creation order (load order for a loaded
//   store) as they were when the walk began, passing over objects removed
//   since; objects created during a walk are not in it.
// - GetString texts are allocated with cwzAlloc.
// - The storage answers QueryInterface for IUnknown (itself) and
//   IcwzFastStorage; the fast view answers both too, IUnknown with the
//   storage. Other interfaces answer IUnknown only.
//
// Every interface the store makes lives as long as the store, whatever its
// count says: a count of zero means that no caller holds a reference, and
// a Release beyond zero is noted as a fault rather than freeing anything.
// Not thread-safe: one host thread uses it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "object_id_text.h"
#include "serialkiv/host_interfaces.h"
#include "store_hooks.h"

namespace memstore {

// HRESULT_FROM_WIN32(ERROR_NOT_FOUND).
inline constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490u);

using PropertyValue = std::variant<U32, I32, std::u16string>;

class StoredObject;
class CountedInterface;
class StorageView;
class FastStorageView;
class ObjectQuery;

class MemoryStore {
public:
    MemoryStore();
    ~MemoryStore();
    MemoryStore(const MemoryStore&) = delete;
    MemoryStore& operator=(const MemoryStore&) = delete;

    // Not owned; null for none. Calls made through the store's interfaces
    // go through it; the direct operations below do not.
    void SetHooks(StoreHooks* hooks) { hooks_ = hooks; }

    // The interfaces a host hands to the module. Borrowed: no reference is
    // added, and each is valid as long as the store.
    IcwzStorage* Storage();
    IcwzFastStorage* FastStorage();
    // Any object the store ever had, removed ones included; null if none.
    IcwzObject* Object(const ObjectId& id);

    // Direct operations on the contents, for setting up and inspecting.
    ObjectId AddObject(const ObjectId& classId);  // the next free identifier
    // False when the identifier is taken.
    bool AddObjectWithId(const ObjectId& id, const ObjectId& classId);
    bool Contains(const ObjectId& id) const;      // in the store, not removed
    std::vector<ObjectId> ObjectIds() const;      // in the store, in enumeration order
    ObjectId ClassOf(const ObjectId& id) const;
    // False (nothing changed) for an unknown object or a value whose type
    // does not match the property's top byte.
    bool SetValue(const ObjectId& id, PropertyId property, const PropertyValue& value);
    std::optional<PropertyValue> Value(const ObjectId& id, PropertyId property) const;
    // Every value property of the object, by property number.
    std::map<PropertyId, PropertyValue> Values(const ObjectId& id) const;
    bool SetReferences(const ObjectId& id, PropertyId array, std::vector<ObjectId> listed);
    std::vector<ObjectId> References(const ObjectId& id, PropertyId array) const;
    // Every reference array that was ever set on the object.
    std::map<PropertyId, std::vector<ObjectId>> ReferenceArrays(const ObjectId& id) const;
    // The number that the next new identifier starts from.
    U32 NextObjectNumber() const { return nextObjectNumber_; }
    void SetNextObjectNumber(U32 number) { nextObjectNumber_ = number; }

    // Bookkeeping of references handed out by the store's interfaces.
    U32 ReferenceCount(const ObjectId& id) const;
    // One line per interface that callers still hold references to, and per
    // Release made at a count of zero; empty when every count is back at
    // zero.
    std::vector<std::string> UnbalancedReferences() const;

    // For the store's interfaces.
    HRESULT Run(StoreCall& call, const StoreHooks::Work& work);
    void Note(const StoreCall& call);
    void NoteReleaseBeyondZero(const CountedInterface& released);
    StoredObject* Find(const ObjectId& id) const;
    StoredObject* FindInStore(const ObjectId& id) const;
    // The store's own object behind a pointer a caller passed in, or null.
    StoredObject* Resolve(const IcwzObject* object) const;
    const ObjectQuery* FindQuery(const IcwzUnknown* query) const;
    // Registers an interface made for a caller; the store keeps it.
    template <class T>
    T* Keep(std::unique_ptr<T> made) {
        T* kept = made.get();
        Register(std::move(made));
        return kept;
    }
    ObjectQuery* MakeQuery(const ObjectId& classId);
    StoredObject* CreateObject(const ObjectId& classId);

private:
    void Register(std::unique_ptr<CountedInterface> made);
    StoredObject* MakeObject(const ObjectId& id, const ObjectId& classId);

    StoreHooks* hooks_ = nullptr;
    std::vector<std::unique_ptr<CountedInterface>> interfaces_;  // every interface made, in order
    StorageView* storage_ = nullptr;
    FastStorageView* fastStorage_ = nullptr;
    std::map<ObjectId, StoredObject*, ObjectIdLess> objects_;
    std::unordered_map<const IcwzObject*, StoredObject*> byPointer_;
    std::vector<StoredObject*> order_;  // creation order, removed ones included
    std::unordered_map<const IcwzUnknown*, ObjectQuery*> queries_;
    std::vector<std::string> releasesBeyondZero_;
    U32 nextObjectNumber_ = 1;
};

}  // namespace memstore
