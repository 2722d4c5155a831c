// The host's configuration-store interfaces, with only the methods that the
// module calls, in the slot order of the binary interface. The host
// implements them; the module only calls them.
//
// No interface has a virtual destructor: it would add slots that the host's
// tables do not have.
#pragma once

#include "serialkiv/abi_types.h"

// <windows.h> defines GetObject as a macro for GetObjectA or GetObjectW. The
// slot below must keep its own name, and code that includes <windows.h> after
// this header still reaches it through the forwarders of IcwzFastStorage.
#ifdef GetObject
#undef GetObject
#endif

// The three slots that every interface starts with.
struct IcwzUnknown {
    virtual HRESULT SK_STDCALL QueryInterface(const ObjectId* iid, void** out) = 0;
    virtual U32 SK_STDCALL AddRef() = 0;
    virtual U32 SK_STDCALL Release() = 0;
};

struct IcwzEnumID;

struct IcwzObject : IcwzUnknown {
    virtual HRESULT SK_STDCALL GetID(ObjectId* id) = 0;
    virtual HRESULT SK_STDCALL IsType(U32 one, const ObjectId* classId, U32* result) = 0;
    virtual HRESULT SK_STDCALL SetI32(U32 property, I32 value) = 0;
    virtual HRESULT SK_STDCALL SetU32(U32 property, U32 value) = 0;
    virtual HRESULT SK_STDCALL SetString(U32 property, const WideChar* text) = 0;
    virtual HRESULT SK_STDCALL SetReferenceArray(U32 property, U32 count, IcwzObject* const* items) = 0;
    virtual HRESULT SK_STDCALL GetU32(U32 property, U32* value) = 0;
    virtual HRESULT SK_STDCALL GetString(U32 property, WideChar** text) = 0;
    virtual HRESULT SK_STDCALL GetReferenceArray(U32 property, U32 capacity, IcwzObject** items, U32* count) = 0;
    virtual HRESULT SK_STDCALL AddToReferenceArray(U32 property, IcwzObject* other) = 0;
    virtual HRESULT SK_STDCALL RemoveFromReferenceArray(U32 property, IcwzObject* other) = 0;
    virtual HRESULT SK_STDCALL GetReferenceArrayAsEnum(U32 zero, U32 property, IcwzEnumID** out) = 0;
};

struct IcwzEnumID : IcwzUnknown {
    virtual HRESULT SK_STDCALL Next(U32 count, ObjectId* id, U32* fetched) = 0;
};

struct IcwzEnumObject : IcwzUnknown {
    virtual HRESULT SK_STDCALL Next(U32 count, IcwzObject** object, U32* fetched) = 0;
};

// The object query is a bare interface: the module only holds and passes it.
using IcwzObjectQuery = IcwzUnknown;

struct IcwzStorage : IcwzUnknown {
    virtual HRESULT SK_STDCALL CreateObjectQuery(ObjectId classId, U32 zero1, U32 zero2, IcwzUnknown** query) = 0;
    virtual HRESULT SK_STDCALL CreateInstance(ObjectId classId, U32 one, IcwzObject** object) = 0;
};

struct IcwzFastStorage : IcwzUnknown {
    virtual HRESULT SK_STDCALL EnumObjects(IcwzUnknown* query, IcwzEnumObject** out) = 0;
    virtual HRESULT SK_STDCALL GetObject(ObjectId id, ObjectId classId, IcwzObject** object) = 0;
    virtual HRESULT SK_STDCALL RemoveObject(IcwzObject* object) = 0;

    // Reached when <windows.h> is included after this header and renames
    // calls of GetObject; they add no slot.
    HRESULT GetObjectA(ObjectId id, ObjectId classId, IcwzObject** object) { return GetObject(id, classId, object); }
    HRESULT GetObjectW(ObjectId id, ObjectId classId, IcwzObject** object) { return GetObject(id, classId, object); }
};
