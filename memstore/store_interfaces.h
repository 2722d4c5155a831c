// The store's interface objects. Private to the store: callers only see the
// host interfaces they implement.
#pragma once

#include <string>
#include <vector>

#include "memory_store.h"
#include "serialkiv/identifiers.h"

namespace memstore {

struct InterfaceAnswer {
    ObjectId iid;
    IcwzUnknown* answer;
};

// Hands `made` out through `slot` with the reference added for the caller.
template <class Made, class Slot>
HRESULT HandOut(Made* made, Slot** slot) {
    made->TakeReferenceForCaller();
    *slot = made;
    return status::Ok;
}

// The work of a QueryInterface: the answer for `iid`, with a reference
// added, or E_NOINTERFACE with the out pointer null.
HRESULT AnswerQuery(const ObjectId* iid, void** out, const std::vector<InterfaceAnswer>& answers);

// The store's bookkeeping of one interface it made: the references callers
// hold, and how to name it in a report.
class CountedInterface {
public:
    virtual ~CountedInterface() = default;
    virtual const IcwzUnknown* Self() const = 0;
    virtual std::string Describe() const = 0;
    U32 Count() const { return count_; }
    // The reference that the store adds to what it hands out; the caller's
    // Release gives it back.
    void TakeReferenceForCaller() { ++count_; }

protected:
    U32 count_ = 0;
};

// AddRef, Release and the IUnknown answer of QueryInterface for one host
// interface `Interface`, which stays the first base so that its slots are
// those of the binary interface.
template <class Interface>
class Counted : public Interface, public CountedInterface {
public:
    explicit Counted(MemoryStore& store) : store_(store) {}

    HRESULT SK_STDCALL QueryInterface(const ObjectId* iid, void** out) override;
    U32 SK_STDCALL AddRef() override;
    U32 SK_STDCALL Release() override;
    const IcwzUnknown* Self() const override { return this; }

protected:
    // The object named in calls on this interface; none by default.
    virtual ObjectId CallObject() const { return ObjectId{}; }
    // What QueryInterface answers; IUnknown alone by default.
    virtual std::vector<InterfaceAnswer> Answers() { return {{IID_IcwzUnknown, this}}; }
    StoreCall Call(StoreMethod method) const;
    MemoryStore& store_;
};

class StoredObject final : public Counted<IcwzObject> {
public:
    StoredObject(MemoryStore& store, const ObjectId& id, const ObjectId& classId)
        : Counted(store), id_(id), classId_(classId) {}

    HRESULT SK_STDCALL GetID(ObjectId* id) override;
    HRESULT SK_STDCALL IsType(U32 one, const ObjectId* classId, U32* result) override;
    HRESULT SK_STDCALL SetI32(U32 property, I32 value) override;
    HRESULT SK_STDCALL SetU32(U32 property, U32 value) override;
    HRESULT SK_STDCALL SetString(U32 property, const WideChar* text) override;
    HRESULT SK_STDCALL SetReferenceArray(U32 property, U32 count, IcwzObject* const* items) override;
    HRESULT SK_STDCALL GetU32(U32 property, U32* value) override;
    HRESULT SK_STDCALL GetString(U32 property, WideChar** text) override;
    HRESULT SK_STDCALL GetReferenceArray(U32 property, U32 capacity, IcwzObject** items, U32* count) override;
    HRESULT SK_STDCALL AddToReferenceArray(U32 property, IcwzObject* other) override;
    HRESULT SK_STDCALL RemoveFromReferenceArray(U32 property, IcwzObject* other) override;
    HRESULT SK_STDCALL GetReferenceArrayAsEnum(U32 zero, U32 property, IcwzEnumID** out) override;

    std::string Describe() const override;

    const ObjectId& Id() const { return id_; }
    const ObjectId& ClassId() const { return classId_; }
    bool InStore() const { return inStore_; }
    void SetRemoved() { inStore_ = false; }
    std::map<PropertyId, PropertyValue>& Values() { return values_; }
    std::map<PropertyId, std::vector<ObjectId>>& Arrays() { return arrays_; }

private:
    ObjectId CallObject() const override { return id_; }
    using ArrayEdit = HRESULT (*)(std::vector<ObjectId>& array, const ObjectId& other);

    // The array of a reference property; null for a property of another type.
    std::vector<ObjectId>* Array(U32 property);
    HRESULT StoreValue(StoreCall& call, U32 property, PropertyType kind, const PropertyValue& value);
    // The value of a property of type `kind` that was set.
    HRESULT ReadValue(U32 property, PropertyType kind, const PropertyValue*& stored) const;
    // Add or remove `other` in the array `property`.
    HRESULT EditArray(StoreMethod method, U32 property, IcwzObject* other, ArrayEdit edit);

    ObjectId id_;
    ObjectId classId_;
    bool inStore_ = true;
    std::map<PropertyId, PropertyValue> values_;
    std::map<PropertyId, std::vector<ObjectId>> arrays_;
};

class StorageView final : public Counted<IcwzStorage> {
public:
    using Counted::Counted;
    HRESULT SK_STDCALL CreateObjectQuery(ObjectId classId, U32 zero1, U32 zero2, IcwzUnknown** query) override;
    HRESULT SK_STDCALL CreateInstance(ObjectId classId, U32 one, IcwzObject** object) override;
    std::string Describe() const override { return "IcwzStorage"; }

private:
    std::vector<InterfaceAnswer> Answers() override;
};

class FastStorageView final : public Counted<IcwzFastStorage> {
public:
    using Counted::Counted;
    HRESULT SK_STDCALL EnumObjects(IcwzUnknown* query, IcwzEnumObject** out) override;
    HRESULT SK_STDCALL GetObject(ObjectId id, ObjectId classId, IcwzObject** object) override;
    HRESULT SK_STDCALL RemoveObject(IcwzObject* object) override;
    std::string Describe() const override { return "IcwzFastStorage"; }

private:
    std::vector<InterfaceAnswer> Answers() override;
};

// Selects the objects of one class.
class ObjectQuery final : public Counted<IcwzUnknown> {
public:
    ObjectQuery(MemoryStore& store, const ObjectId& classId) : Counted(store), classId_(classId) {}
    const ObjectId& ClassId() const { return classId_; }
    std::string Describe() const override { return "object query for class " + ObjectIdText(classId_); }

private:
    ObjectId classId_;
};

class IdEnumerator final : public Counted<IcwzEnumID> {
public:
    IdEnumerator(MemoryStore& store, const ObjectId& owner, PropertyId array, std::vector<ObjectId> ids)
        : Counted(store), owner_(owner), array_(array), ids_(std::move(ids)) {}
    HRESULT SK_STDCALL Next(U32 count, ObjectId* ids, U32* fetched) override;
    std::string Describe() const override;

private:
    ObjectId CallObject() const override { return owner_; }

    ObjectId owner_;
    PropertyId array_;
    std::vector<ObjectId> ids_;
    std::size_t position_ = 0;
};

class ObjectEnumerator final : public Counted<IcwzEnumObject> {
public:
    ObjectEnumerator(MemoryStore& store, const ObjectId& classId, std::vector<ObjectId> ids)
        : Counted(store), classId_(classId), ids_(std::move(ids)) {}
    HRESULT SK_STDCALL Next(U32 count, IcwzObject** objects, U32* fetched) override;
    std::string Describe() const override { return "IcwzEnumObject over class " + ObjectIdText(classId_); }

private:
    ObjectId classId_;
    std::vector<ObjectId> ids_;
    std::size_t position_ = 0;
};

template <class Interface>
StoreCall Counted<Interface>::Call(StoreMethod method) const {
    StoreCall call;
    call.method = method;
    call.self = this;
    call.object = CallObject();
    return call;
}

template <class Interface>
HRESULT SK_STDCALL Counted<Interface>::QueryInterface(const ObjectId* iid, void** out) {
    StoreCall call = Call(StoreMethod::QueryInterface);
    if (iid != nullptr) call.other = *iid;
    call.out = out;
    return store_.Run(call, [&] { return AnswerQuery(iid, out, Answers()); });
}

template <class Interface>
U32 SK_STDCALL Counted<Interface>::AddRef() {
    ++count_;
    StoreCall call = Call(StoreMethod::AddRef);
    call.number = count_;
    store_.Note(call);
    return count_;
}

template <class Interface>
U32 SK_STDCALL Counted<Interface>::Release() {
    if (count_ == 0) {
        store_.NoteReleaseBeyondZero(*this);
    } else {
        --count_;
    }
    StoreCall call = Call(StoreMethod::Release);
    call.number = count_;
    store_.Note(call);
    return count_;
}

}  // namespace memstore
