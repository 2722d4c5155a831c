/*
 * Holds the store's objects and owns the interfaces registered with it. Creation goes through
 * Keep, which hands ownership to interfaces_; objects_, byPointer_, order_ and queries_ hold plain
 * pointers for lookup by identifier, by interface pointer and in creation order. Nothing here
 * erases from these containers, so the pointers stay good for the store's lifetime, and a removed
 * object is told apart by InStore(). Run and Note pass calls on to the hooks, if set, while the
 * direct operations skip them.
 */
#include "memory_store.h"

#include "store_interfaces.h"

namespace memstore {

namespace {

// {nnnnnnnn-0000-0000-806D-656D73746F72}: the number, then "memstor".
ObjectId NumberedId(U32 number) {
    return ObjectId{number, 0, 0, {0x80, 0x6D, 0x65, 0x6D, 0x73, 0x74, 0x6F, 0x72}};
}

// Reference arrays fall to the default: they are set through SetReferences, not as a value.
bool ValueFits(PropertyId property, const PropertyValue& value) {
    switch (TypeOfProperty(property)) {
        case PropertyType::Unsigned32: return std::holds_alternative<U32>(value);
        case PropertyType::Signed32: return std::holds_alternative<I32>(value);
        case PropertyType::Text: return std::holds_alternative<std::u16string>(value);
        default: return false;
    }
}

}  // namespace

// GetObjectById is spelled "GetObject", and the two walks carry their interface's name so that
// their Next calls can be told apart.
const char* MethodName(StoreMethod method) {
    switch (method) {
        case StoreMethod::QueryInterface: return "QueryInterface";
        case StoreMethod::AddRef: return "AddRef";
        case StoreMethod::Release: return "Release";
        case StoreMethod::GetID: return "GetID";
        case StoreMethod::IsType: return "IsType";
        case StoreMethod::SetI32: return "SetI32";
        case StoreMethod::SetU32: return "SetU32";
        case StoreMethod::SetString: return "SetString";
        case StoreMethod::SetReferenceArray: return "SetReferenceArray";
        case StoreMethod::GetU32: return "GetU32";
        case StoreMethod::GetString: return "GetString";
        case StoreMethod::GetReferenceArray: return "GetReferenceArray";
        case StoreMethod::AddToReferenceArray: return "AddToReferenceArray";
        case StoreMethod::RemoveFromReferenceArray: return "RemoveFromReferenceArray";
        case StoreMethod::GetReferenceArrayAsEnum: return "GetReferenceArrayAsEnum";
        case StoreMethod::CreateObjectQuery: return "CreateObjectQuery";
        case StoreMethod::CreateInstance: return "CreateInstance";
        case StoreMethod::EnumObjects: return "EnumObjects";
        case StoreMethod::GetObjectById: return "GetObject";
        case StoreMethod::RemoveObject: return "RemoveObject";
        case StoreMethod::NextID: return "IcwzEnumID::Next";
        case StoreMethod::NextObject: return "IcwzEnumObject::Next";
    }
    // Reached only when the number is none of the enumerators above.
    return "?";
}

// Both views are given the store while this body is still running; the members already have their
// initial values by then, so Keep can register the views.
MemoryStore::MemoryStore() {
    storage_ = Keep(std::make_unique<StorageView>(*this));
    fastStorage_ = Keep(std::make_unique<FastStorageView>(*this));
}

// Defined here because destroying interfaces_ needs the full type of CountedInterface, which the
// header only declares.
MemoryStore::~MemoryStore() = default;

IcwzStorage* MemoryStore::Storage() { return storage_; }
IcwzFastStorage* MemoryStore::FastStorage() { return fastStorage_; }
IcwzObject* MemoryStore::Object(const ObjectId& id) { return Find(id); }

ObjectId MemoryStore::AddObject(const ObjectId& classId) { return CreateObject(classId)->Id(); }

bool MemoryStore::AddObjectWithId(const ObjectId& id, const ObjectId& classId) {
    // Find also sees removed objects, so an identifier stays taken after its object is removed.
    if (Find(id) != nullptr) return false;
    MakeObject(id, classId);
    return true;
}

bool MemoryStore::Contains(const ObjectId& id) const { return FindInStore(id) != nullptr; }

std::vector<ObjectId> MemoryStore::ObjectIds() const {
    std::vector<ObjectId> ids;
    for (const StoredObject* object : order_) {
        if (object->InStore()) ids.push_back(object->Id());
    }
    return ids;
}

ObjectId MemoryStore::ClassOf(const ObjectId& id) const {
    const StoredObject* object = Find(id);
    return object != nullptr ? object->ClassId() : ObjectId{};
}

bool MemoryStore::SetValue(const ObjectId& id, PropertyId property, const PropertyValue& value) {
    // Removed objects can still be written and read directly, since Find does not ask InStore().
    StoredObject* object = Find(id);
    if (object == nullptr || !ValueFits(property, value)) return false;
    object->Values()[property] = value;
    return true;
}

std::optional<PropertyValue> MemoryStore::Value(const ObjectId& id, PropertyId property) const {
    StoredObject* object = Find(id);
    if (object == nullptr) return std::nullopt;
    const auto found = object->Values().find(property);
    if (found == object->Values().end()) return std::nullopt;
    return found->second;
}

std::map<PropertyId, PropertyValue> MemoryStore::Values(const ObjectId& id) const {
    StoredObject* object = Find(id);
    return object != nullptr ? object->Values() : std::map<PropertyId, PropertyValue>{};
}

bool MemoryStore::SetReferences(const ObjectId& id, PropertyId array, std::vector<ObjectId> listed) {
    StoredObject* object = Find(id);
    if (object == nullptr || TypeOfProperty(array) != PropertyType::References) return false;
    // The list is stored as given: neither duplicates nor entries that name no object are checked
    // for.
    object->Arrays()[array] = std::move(listed);
    return true;
}

std::vector<ObjectId> MemoryStore::References(const ObjectId& id, PropertyId array) const {
    StoredObject* object = Find(id);
    if (object == nullptr) return {};
    const auto found = object->Arrays().find(array);
    return found != object->Arrays().end() ? found->second : std::vector<ObjectId>{};
}

std::map<PropertyId, std::vector<ObjectId>> MemoryStore::ReferenceArrays(const ObjectId& id) const {
    StoredObject* object = Find(id);
    return object != nullptr ? object->Arrays() : std::map<PropertyId, std::vector<ObjectId>>{};
}

U32 MemoryStore::ReferenceCount(const ObjectId& id) const {
    // An unknown object gives 0, the same as one that nobody holds.
    const StoredObject* object = Find(id);
    return object != nullptr ? object->Count() : 0;
}

std::vector<std::string> MemoryStore::UnbalancedReferences() const {
    std::vector<std::string> report;
    // Interfaces still held come first, in the order they were made, then the releases beyond zero
    // in the order they happened.
    for (const auto& made : interfaces_) {
        if (made->Count() != 0) {
            report.push_back(made->Describe() + " is still held by " + std::to_string(made->Count()) + " reference(s)");
        }
    }
    report.insert(report.end(), releasesBeyondZero_.begin(), releasesBeyondZero_.end());
    return report;
}

// With hooks set, Intercept decides whether `work` runs at all, and its status is the one
// returned.
HRESULT MemoryStore::Run(StoreCall& call, const StoreHooks::Work& work) {
    return hooks_ != nullptr ? hooks_->Intercept(call, work) : work();
}

void MemoryStore::Note(const StoreCall& call) {
    if (hooks_ != nullptr) hooks_->Noted(call);
}

void MemoryStore::NoteReleaseBeyondZero(const CountedInterface& released) {
    // The description is taken now, so the report shows the interface as it was at that Release.
    releasesBeyondZero_.push_back("Release of " + released.Describe() + " at a count of zero");
}

StoredObject* MemoryStore::Find(const ObjectId& id) const {
    const auto found = objects_.find(id);
    return found != objects_.end() ? found->second : nullptr;
}

StoredObject* MemoryStore::FindInStore(const ObjectId& id) const {
    StoredObject* object = Find(id);
    return object != nullptr && object->InStore() ? object : nullptr;
}

StoredObject* MemoryStore::Resolve(const IcwzObject* object) const {
    // The caller's pointer is only compared as a key, never followed, so one from elsewhere is
    // simply not found.
    const auto found = byPointer_.find(object);
    return found != byPointer_.end() ? found->second : nullptr;
}

const ObjectQuery* MemoryStore::FindQuery(const IcwzUnknown* query) const {
    const auto found = queries_.find(query);
    return found != queries_.end() ? found->second : nullptr;
}

ObjectQuery* MemoryStore::MakeQuery(const ObjectId& classId) {
    ObjectQuery* query = Keep(std::make_unique<ObjectQuery>(*this, classId));
    queries_[query] = query;
    return query;
}

StoredObject* MemoryStore::CreateObject(const ObjectId& classId) {
    // If 3 is next while 3 and 4 are in use, the object gets 5 and the counter ends at 6.
    // Identifiers of removed objects count as in use.
    ObjectId id = NumberedId(nextObjectNumber_++);
    while (Find(id) != nullptr) id = NumberedId(nextObjectNumber_++);
    return MakeObject(id, classId);
}

StoredObject* MemoryStore::MakeObject(const ObjectId& id, const ObjectId& classId) {
    // Ownership is settled before the plain pointers are recorded. The caller must have made sure
    // that the identifier is free: a second object under it would replace the first in objects_
    // while order_ kept both.
    StoredObject* object = Keep(std::make_unique<StoredObject>(*this, id, classId));
    objects_[id] = object;
    byPointer_[object] = object;
    order_.push_back(object);
    return object;
}

void MemoryStore::Register(std::unique_ptr<CountedInterface> made) { interfaces_.push_back(std::move(made)); }

}  // namespace memstore
