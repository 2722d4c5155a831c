/* A configuration store small enough to read in one sitting: fixed tables of
   objects, each with its values and reference arrays, behind the host
   interfaces that the module calls. It is enough for a detection into an
   empty store and for the queries after it; a full host has its own. */
#ifndef SAMPLE_TINY_STORE_H
#define SAMPLE_TINY_STORE_H

#include "serialkiv/host_interfaces.h"
#include "serialkiv/identifiers.h"

#define STORE_MAX_OBJECTS 32
#define STORE_MAX_VALUES 24
#define STORE_MAX_REFERENCES 24
#define STORE_TEXT_SIZE 64

/* The allocator through which GetString hands out its texts: the host's
   utility library, whose cwzFree the module calls on them. */
typedef void* SK_STDCALL StoreAllocFn(U32 size);

typedef struct StoredValue {
    PropertyId property;
    U32 number;                      /* I32 values as their 32 bits */
    WideChar text[STORE_TEXT_SIZE];  /* texts of type Text; cut to fit */
} StoredValue;

typedef struct StoredReference {
    PropertyId array;
    int object; /* index into the store's objects */
} StoredReference;

struct TinyStore;

typedef struct StoredObject {
    IcwzObject iface; /* first: the interface pointer is the object's address */
    U32 references;
    ObjectId id;
    ObjectId classId;
    StoredValue values[STORE_MAX_VALUES];
    int valueCount;
    StoredReference arrays[STORE_MAX_REFERENCES];
    int arrayCount;
    int inStore; /* 0 once removed */
    struct TinyStore* store;
} StoredObject;

/* An object query (the class it asks for), or a walk over objects or over
   the identifiers of a reference array; each lives while referenced. */
typedef struct StoreView {
    union {
        IcwzUnknown query;
        IcwzEnumObject objects;
        IcwzEnumID ids;
    } iface;
    U32 references;
    struct TinyStore* store;
    ObjectId classId;
    int members[STORE_MAX_OBJECTS]; /* object indexes, in the order walked */
    int memberCount;
    int position;
} StoreView;
#define STORE_MAX_VIEWS 8

typedef struct TinyStore {
    IcwzStorage storage;
    IcwzFastStorage fast;
    U32 references; /* of the storage and the fast storage together */
    StoredObject objects[STORE_MAX_OBJECTS];
    int objectCount; /* slots used so far, in the order of creation */
    StoreView views[STORE_MAX_VIEWS];
    U32 nextId;
    StoreAllocFn* alloc;
} TinyStore;

/* An empty store; `alloc` serves GetString. */
void TinyStore_Init(TinyStore* store, StoreAllocFn* alloc);

/* A new object of `classId` in the store, with one reference for the
   caller; null when the table is full. */
IcwzObject* TinyStore_Create(TinyStore* store, const ObjectId* classId);

/* References still held by callers on the store's objects, queries and
   walks, and on the storage beyond the one that Init gives its owner. */
U32 TinyStore_ReferencesHeld(const TinyStore* store);

#endif
