/* The host's configuration-store interfaces, with only the methods that the
   module calls, in the slot order of the binary interface. The host
   implements them; the module only calls them.

   In C++ each interface is a class of pure virtual methods; no interface
   has a virtual destructor, which would add slots that the host's tables do
   not have. In C each is a struct whose only field, lpVtbl, points to its
   method table; every method takes the interface pointer first. */
#pragma once

#include "serialkiv/abi_types.h"

/* <windows.h> defines GetObject as a macro for GetObjectA or GetObjectW. The
   slot below must keep its own name, and code that includes <windows.h> after
   this header still reaches it: in C++ through the forwarders of
   IcwzFastStorage, in C through the other names of the same table field. */
#ifdef GetObject
#undef GetObject
#endif

#ifdef __cplusplus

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

#else /* C */

typedef struct IcwzUnknown IcwzUnknown;
typedef struct IcwzObject IcwzObject;
typedef struct IcwzEnumID IcwzEnumID;
typedef struct IcwzEnumObject IcwzEnumObject;
typedef struct IcwzStorage IcwzStorage;
typedef struct IcwzFastStorage IcwzFastStorage;
typedef IcwzUnknown IcwzObjectQuery;

/* The three slots that every method table starts with, for an interface of
   type `Self`. */
#define SK_UNKNOWN_SLOTS(Self)                                                          \
    HRESULT(SK_STDCALL* QueryInterface)(Self * self, const ObjectId* iid, void** out); \
    U32(SK_STDCALL* AddRef)(Self * self);                                              \
    U32(SK_STDCALL* Release)(Self * self);

/* Unnamed unions are an extension of C99 that C11 and every compiler of the
   platform accept. */
#if defined(__GNUC__) || defined(__clang__)
#define SK_UNNAMED_UNION __extension__ union
#else
#define SK_UNNAMED_UNION union
#endif

struct IcwzUnknownVtbl {
    SK_UNKNOWN_SLOTS(IcwzUnknown)
};
struct IcwzUnknown {
    const struct IcwzUnknownVtbl* lpVtbl;
};

struct IcwzObjectVtbl {
    SK_UNKNOWN_SLOTS(IcwzObject)
    HRESULT(SK_STDCALL* GetID)(IcwzObject* self, ObjectId* id);
    HRESULT(SK_STDCALL* IsType)(IcwzObject* self, U32 one, const ObjectId* classId, U32* result);
    HRESULT(SK_STDCALL* SetI32)(IcwzObject* self, U32 property, I32 value);
    HRESULT(SK_STDCALL* SetU32)(IcwzObject* self, U32 property, U32 value);
    HRESULT(SK_STDCALL* SetString)(IcwzObject* self, U32 property, const WideChar* text);
    HRESULT(SK_STDCALL* SetReferenceArray)(IcwzObject* self, U32 property, U32 count, IcwzObject* const* items);
    HRESULT(SK_STDCALL* GetU32)(IcwzObject* self, U32 property, U32* value);
    HRESULT(SK_STDCALL* GetString)(IcwzObject* self, U32 property, WideChar** text);
    HRESULT(SK_STDCALL* GetReferenceArray)(IcwzObject* self, U32 property, U32 capacity, IcwzObject** items,
                                           U32* count);
    HRESULT(SK_STDCALL* AddToReferenceArray)(IcwzObject* self, U32 property, IcwzObject* other);
    HRESULT(SK_STDCALL* RemoveFromReferenceArray)(IcwzObject* self, U32 property, IcwzObject* other);
    HRESULT(SK_STDCALL* GetReferenceArrayAsEnum)(IcwzObject* self, U32 zero, U32 property, IcwzEnumID** out);
};
struct IcwzObject {
    const struct IcwzObjectVtbl* lpVtbl;
};

struct IcwzEnumIDVtbl {
    SK_UNKNOWN_SLOTS(IcwzEnumID)
    HRESULT(SK_STDCALL* Next)(IcwzEnumID* self, U32 count, ObjectId* id, U32* fetched);
};
struct IcwzEnumID {
    const struct IcwzEnumIDVtbl* lpVtbl;
};

struct IcwzEnumObjectVtbl {
    SK_UNKNOWN_SLOTS(IcwzEnumObject)
    HRESULT(SK_STDCALL* Next)(IcwzEnumObject* self, U32 count, IcwzObject** object, U32* fetched);
};
struct IcwzEnumObject {
    const struct IcwzEnumObjectVtbl* lpVtbl;
};

struct IcwzStorageVtbl {
    SK_UNKNOWN_SLOTS(IcwzStorage)
    HRESULT(SK_STDCALL* CreateObjectQuery)(IcwzStorage* self, ObjectId classId, U32 zero1, U32 zero2,
                                           IcwzUnknown** query);
    HRESULT(SK_STDCALL* CreateInstance)(IcwzStorage* self, ObjectId classId, U32 one, IcwzObject** object);
};
struct IcwzStorage {
    const struct IcwzStorageVtbl* lpVtbl;
};

typedef HRESULT(SK_STDCALL* IcwzFastStorageGetObjectFn)(IcwzFastStorage* self, ObjectId id, ObjectId classId,
                                                        IcwzObject** object);
struct IcwzFastStorageVtbl {
    SK_UNKNOWN_SLOTS(IcwzFastStorage)
    HRESULT(SK_STDCALL* EnumObjects)(IcwzFastStorage* self, IcwzUnknown* query, IcwzEnumObject** out);
    /* One slot under the three names by which code may reach it. */
    SK_UNNAMED_UNION {
        IcwzFastStorageGetObjectFn GetObject;
        IcwzFastStorageGetObjectFn GetObjectA;
        IcwzFastStorageGetObjectFn GetObjectW;
    };
    HRESULT(SK_STDCALL* RemoveObject)(IcwzFastStorage* self, IcwzObject* object);
};
struct IcwzFastStorage {
    const struct IcwzFastStorageVtbl* lpVtbl;
};

#endif /* __cplusplus */
