// The two views of the store, its object queries and the two enumerators.
#include "store_interfaces.h"

#include "serialkiv/status_names.h"

namespace memstore {

// Answers interface queries and implements the store's two views and the enumerators they lead to.
// The methods called on an interface fill a StoreCall first and then hand their work to the
// store's Run, so lookups that a report needs happen before the work, and argument checks inside
// it. An out pointer is cleared before the later checks, so that a refusal past that point leaves
// null. References reach callers in two ways: AnswerQuery calls AddRef, which is noted to the
// store, while HandOut and the object enumerator raise the count silently.
HRESULT AnswerQuery(const ObjectId* iid, void** out, const std::vector<InterfaceAnswer>& answers) {
    if (out == nullptr) return status::Pointer;
    *out = nullptr;
    if (iid == nullptr) return status::Pointer;
    for (const InterfaceAnswer& answer : answers) {
        if (SameObjectId(*iid, answer.iid)) {
            answer.answer->AddRef();
            *out = answer.answer;
            return status::Ok;
        }
    }
    return status::NoInterface;
}

std::vector<InterfaceAnswer> StorageView::Answers() {
    // These two entries are all that this view answers; AnswerQuery turns down other identifiers
    // with NoInterface.
    return {{IID_IcwzUnknown, this}, {IID_IcwzFastStorage, store_.FastStorage()}};
}

HRESULT SK_STDCALL StorageView::CreateObjectQuery(ObjectId classId, U32 zero1, U32 zero2, IcwzUnknown** query) {
    StoreCall call = Call(StoreMethod::CreateObjectQuery);
    call.classId = classId;
    call.number = zero1;
    call.out = query;
    return store_.Run(call, [&] {
        if (query == nullptr) return status::Pointer;
        *query = nullptr;
        if (zero1 != 0 || zero2 != 0) return status::InvalidArg;
        return HandOut(store_.MakeQuery(classId), query);
    });
}

HRESULT SK_STDCALL StorageView::CreateInstance(ObjectId classId, U32 one, IcwzObject** object) {
    StoreCall call = Call(StoreMethod::CreateInstance);
    call.classId = classId;
    call.number = one;
    call.out = object;
    return store_.Run(call, [&] {
        if (object == nullptr) return status::Pointer;
        *object = nullptr;
        // Checked before CreateObject runs, so a refused call adds no object to the store.
        if (one != 1) return status::InvalidArg;
        return HandOut(store_.CreateObject(classId), object);
    });
}

// COM identity: IUnknown from any view is the storage's.
std::vector<InterfaceAnswer> FastStorageView::Answers() {
    return {{IID_IcwzUnknown, store_.Storage()}, {IID_IcwzFastStorage, this}};
}

HRESULT SK_STDCALL FastStorageView::EnumObjects(IcwzUnknown* query, IcwzEnumObject** out) {
    StoreCall call = Call(StoreMethod::EnumObjects);
    call.out = out;
    // Looked up outside the work so that the call names the class even when the work is refused. A
    // pointer that the store does not know as a query gives null here and InvalidArg below.
    const ObjectQuery* selection = store_.FindQuery(query);
    if (selection != nullptr) call.classId = selection->ClassId();
    return store_.Run(call, [&] {
        if (out == nullptr || query == nullptr) return status::Pointer;
        *out = nullptr;
        if (selection == nullptr) return status::InvalidArg;
        // The walk gets a fixed list of identifiers, not pointers: objects created later do not
        // appear in it, and ObjectEnumerator::Next looks each one up again when its turn comes.
        std::vector<ObjectId> selected;
        for (const ObjectId& id : store_.ObjectIds()) {
            if (SameObjectId(store_.ClassOf(id), selection->ClassId())) selected.push_back(id);
        }
        return HandOut(store_.Keep(std::make_unique<ObjectEnumerator>(store_, selection->ClassId(), std::move(selected))), out);
    });
}

HRESULT SK_STDCALL FastStorageView::GetObject(ObjectId id, ObjectId classId, IcwzObject** object) {
    StoreCall call = Call(StoreMethod::GetObjectById);
    call.other = id;
    call.classId = classId;
    call.out = object;
    return store_.Run(call, [&] {
        if (object == nullptr) return status::Pointer;
        *object = nullptr;
        StoredObject* found = store_.FindInStore(id);
        if (found == nullptr) return kNotFound;
        // An existing object of another class is InvalidArg, not kNotFound.
        if (!SameObjectId(found->ClassId(), classId)) return status::InvalidArg;
        return HandOut(found, object);
    });
}

HRESULT SK_STDCALL FastStorageView::RemoveObject(IcwzObject* object) {
    StoreCall call = Call(StoreMethod::RemoveObject);
    StoredObject* removed = store_.Resolve(object);
    if (removed != nullptr) call.other = removed->Id();
    return store_.Run(call, [&] {
        if (object == nullptr) return status::Pointer;
        if (removed == nullptr) return status::InvalidArg;
        if (!removed->InStore()) return kNotFound;
        // Only a flag changes. Identifiers that other objects' arrays hold stay there, and
        // GetReferenceArray then yields null for them. A second removal ends in kNotFound above.
        removed->SetRemoved();
        return status::Ok;
    });
}

// Continues from where the last call stopped; there is no way back. With three identifiers and a
// count of 2, the first call delivers two with Ok, the second delivers one with False. A count of
// 0 gives Ok even at the end. Identifiers of removed objects are still delivered, since nothing is
// looked up here.
HRESULT SK_STDCALL IdEnumerator::Next(U32 count, ObjectId* ids, U32* fetched) {
    StoreCall call = Call(StoreMethod::NextID);
    call.number = count;
    call.out = ids;
    call.count = fetched;
    return store_.Run(call, [&] {
        if (count > 0 && ids == nullptr) return status::Pointer;
        U32 delivered = 0;
        while (delivered < count && position_ < ids_.size()) ids[delivered++] = ids_[position_++];
        if (fetched != nullptr) *fetched = delivered;
        return delivered == count ? status::Ok : status::False;
    });
}

std::string IdEnumerator::Describe() const {
    char array[SERIALKIV_HEX_TEXT_SIZE];
    return std::string("IcwzEnumID over ") + SerialKivHexText(array_, array) + " of " + ObjectIdText(owner_);
}

HRESULT SK_STDCALL ObjectEnumerator::Next(U32 count, IcwzObject** objects, U32* fetched) {
    StoreCall call = Call(StoreMethod::NextObject);
    call.number = count;
    call.out = objects;
    call.count = fetched;
    return store_.Run(call, [&] {
        if (count > 0 && objects == nullptr) return status::Pointer;
        U32 delivered = 0;
        while (delivered < count && position_ < ids_.size()) {
            // The position moves on before the test, so a removed object is used up without
            // filling a slot. For A, B, C with B removed, a count of 2 delivers A and C with Ok.
            StoredObject* next = store_.FindInStore(ids_[position_++]);
            if (next == nullptr) continue;  // removed since the walk began
            next->TakeReferenceForCaller();
            objects[delivered++] = next;
        }
        if (fetched != nullptr) *fetched = delivered;
        return delivered == count ? status::Ok : status::False;
    });
}

}  // namespace memstore
