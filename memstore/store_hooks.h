// What a MemoryStore tells an observer about the calls made on its
// interfaces. The store itself neither records nor fails calls on purpose;
// a hook (CallRecorder for tests) does, so that the same store serves tests
// and the reference host.
#pragma once

#include <functional>
#include <string>

#include "serialkiv/host_interfaces.h"
#include "serialkiv/identifiers.h"

namespace memstore {

enum class StoreMethod {
    // Every interface.
    QueryInterface,
    AddRef,
    Release,
    // IcwzObject
    GetID,
    IsType,
    SetI32,
    SetU32,
    SetString,
    SetReferenceArray,
    GetU32,
    GetString,
    GetReferenceArray,
    AddToReferenceArray,
    RemoveFromReferenceArray,
    GetReferenceArrayAsEnum,
    // IcwzStorage
    CreateObjectQuery,
    CreateInstance,
    // IcwzFastStorage (GetObject is a macro name under <windows.h>)
    EnumObjects,
    GetObjectById,
    RemoveObject,
    // IcwzEnumID, IcwzEnumObject
    NextID,
    NextObject,
};

const char* MethodName(StoreMethod method);

// One call as the caller made it. Fields that a method has no use for stay
// zero or empty.
struct StoreCall {
    StoreMethod method{};
    const IcwzUnknown* self = nullptr;  // the interface called
    // The object called, or the object whose array an IcwzEnumID walks;
    // zero for the storage views, queries and object enumerators.
    ObjectId object{};
    PropertyId property = 0;
    // SetU32's or SetI32's value (as bits), SetReferenceArray's count,
    // GetReferenceArray's capacity, Next's count, the leading constant of
    // IsType, CreateInstance, CreateObjectQuery, GetReferenceArrayAsEnum;
    // for AddRef and Release the count after the call.
    U32 number = 0;
    // The other object of Add/RemoveFromReferenceArray and RemoveObject,
    // GetObject's identifier, QueryInterface's interface identifier.
    ObjectId other{};
    // IsType, CreateObjectQuery, CreateInstance, GetObject.
    ObjectId classId{};
    std::u16string text;  // SetString's text

    // Where the method writes its results, for hooks that change them after
    // the store did its work; null when the method has none.
    // `out` is the method's out argument as the caller passed it:
    // ObjectId* (GetID, NextID), U32* (IsType, GetU32), WideChar**
    // (GetString), IcwzObject** (GetReferenceArray's array, CreateInstance,
    // GetObject, NextObject), IcwzUnknown** (QueryInterface,
    // CreateObjectQuery, EnumObjects, GetReferenceArrayAsEnum).
    void* out = nullptr;
    U32* count = nullptr;  // GetReferenceArray's count, Next's fetched
};

class StoreHooks {
public:
    using Work = std::function<HRESULT()>;

    // Every call of a method that returns a status. `work` does what the
    // store does for it; the hook decides whether it runs and which status
    // the caller gets.
    virtual HRESULT Intercept(StoreCall& call, const Work& work) = 0;

    // AddRef and Release, after the count changed.
    virtual void Noted(const StoreCall& call) = 0;

protected:
    ~StoreHooks() = default;
};

}  // namespace memstore
