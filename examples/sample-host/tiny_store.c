/* The tiny store's method tables. Every interface pointer is the address of
   the first field of its object, so each method finds its object by a cast. */
#include "tiny_store.h"

#include <stddef.h>
#include <string.h>

static int SameId(const ObjectId* a, const ObjectId* b) { return memcmp(a, b, sizeof(ObjectId)) == 0; }

#define STATUS_NOT_FOUND ((HRESULT)0x80070490u)

static StoredObject* ObjectOf(IcwzObject* self) { return (StoredObject*)self; }
static TinyStore* StoreOfObject(StoredObject* object) { return object->store; }

/* ---- objects ---- */

static StoredValue* FindValue(StoredObject* object, PropertyId property) {
    int i;
    for (i = 0; i < object->valueCount; ++i)
        if (object->values[i].property == property) return &object->values[i];
    return NULL;
}

static StoredValue* ValueToWrite(StoredObject* object, PropertyId property) {
    StoredValue* value = FindValue(object, property);
    if (value != NULL || object->valueCount == STORE_MAX_VALUES) return value;
    value = &object->values[object->valueCount++];
    memset(value, 0, sizeof *value);
    value->property = property;
    return value;
}

static HRESULT SK_STDCALL ObjectQueryInterface(IcwzObject* self, const ObjectId* iid, void** out) {
    if (out == NULL) return SK_E_POINTER;
    *out = NULL;
    if (iid == NULL || !SameId(iid, &IID_IcwzUnknown)) return SK_E_NOINTERFACE;
    self->lpVtbl->AddRef(self);
    *out = self;
    return SK_S_OK;
}

static U32 SK_STDCALL ObjectAddRef(IcwzObject* self) { return ++ObjectOf(self)->references; }

static U32 SK_STDCALL ObjectRelease(IcwzObject* self) {
    StoredObject* object = ObjectOf(self);
    return object->references == 0 ? 0 : --object->references;
}

static HRESULT SK_STDCALL ObjectGetID(IcwzObject* self, ObjectId* id) {
    if (id == NULL) return SK_E_POINTER;
    *id = ObjectOf(self)->id;
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectIsType(IcwzObject* self, U32 one, const ObjectId* classId, U32* result) {
    if (classId == NULL || result == NULL) return SK_E_POINTER;
    if (one != 1) return SK_E_INVALIDARG;
    /* Answered as a comparison: 0 when the object is of the class. */
    *result = SameId(&ObjectOf(self)->classId, classId) ? 0u : 1u;
    return SK_S_OK;
}

static HRESULT SetNumber(IcwzObject* self, U32 property, unsigned type, U32 number) {
    StoredValue* value;
    if (SK_PROPERTY_TYPE_OF(property) != type) return SK_E_INVALIDARG;
    value = ValueToWrite(ObjectOf(self), property);
    if (value == NULL) return SK_E_OUTOFMEMORY;
    value->number = number;
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectSetI32(IcwzObject* self, U32 property, I32 value) {
    return SetNumber(self, property, SK_PROPERTY_TYPE_I32, (U32)value);
}

static HRESULT SK_STDCALL ObjectSetU32(IcwzObject* self, U32 property, U32 value) {
    return SetNumber(self, property, SK_PROPERTY_TYPE_U32, value);
}

static HRESULT SK_STDCALL ObjectSetString(IcwzObject* self, U32 property, const WideChar* text) {
    StoredValue* value;
    int length = 0;
    if (text == NULL) return SK_E_POINTER;
    if (SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_TEXT) return SK_E_INVALIDARG;
    value = ValueToWrite(ObjectOf(self), property);
    if (value == NULL) return SK_E_OUTOFMEMORY;
    while (text[length] != 0 && length < STORE_TEXT_SIZE - 1) {
        value->text[length] = text[length];
        ++length;
    }
    value->text[length] = 0;
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectGetU32(IcwzObject* self, U32 property, U32* value) {
    const StoredValue* stored;
    if (value == NULL) return SK_E_POINTER;
    if (SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_U32) return SK_E_INVALIDARG;
    stored = FindValue(ObjectOf(self), property);
    if (stored == NULL) return STATUS_NOT_FOUND;
    *value = stored->number;
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectGetString(IcwzObject* self, U32 property, WideChar** text) {
    StoredObject* object = ObjectOf(self);
    const StoredValue* stored;
    if (text == NULL) return SK_E_POINTER;
    *text = NULL;
    if (SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_TEXT) return SK_E_INVALIDARG;
    stored = FindValue(object, property);
    if (stored == NULL) return STATUS_NOT_FOUND;
    *text = (WideChar*)StoreOfObject(object)->alloc(sizeof stored->text);
    if (*text == NULL) return SK_E_OUTOFMEMORY;
    memcpy(*text, stored->text, sizeof stored->text);
    return SK_S_OK;
}

static int FindReference(const StoredObject* object, PropertyId array, int target) {
    int i;
    for (i = 0; i < object->arrayCount; ++i)
        if (object->arrays[i].array == array && object->arrays[i].object == target) return i;
    return -1;
}

/* The index of `other` among the store's objects; -1 for an object of
   another store. */
static int IndexOf(TinyStore* store, IcwzObject* other) {
    int i;
    for (i = 0; i < store->objectCount; ++i)
        if (&store->objects[i].iface == other) return i;
    return -1;
}

static HRESULT SK_STDCALL ObjectSetReferenceArray(IcwzObject* self, U32 property, U32 count, IcwzObject* const* items) {
    StoredObject* object = ObjectOf(self);
    TinyStore* store = StoreOfObject(object);
    int kept = 0, i;
    U32 item;
    if (SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_REFERENCES) return SK_E_INVALIDARG;
    if (count > 0 && items == NULL) return SK_E_POINTER;
    for (i = 0; i < object->arrayCount; ++i)
        if (object->arrays[i].array != property) object->arrays[kept++] = object->arrays[i];
    object->arrayCount = kept;
    for (item = 0; item < count; ++item) {
        const int target = IndexOf(store, items[item]);
        if (target < 0) return SK_E_INVALIDARG;
        if (object->arrayCount == STORE_MAX_REFERENCES) return SK_E_OUTOFMEMORY;
        object->arrays[object->arrayCount].array = property;
        object->arrays[object->arrayCount++].object = target;
    }
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectGetReferenceArray(IcwzObject* self, U32 property, U32 capacity, IcwzObject** items,
                                                  U32* count) {
    StoredObject* object = ObjectOf(self);
    TinyStore* store = StoreOfObject(object);
    U32 listed = 0;
    int i;
    if (count == NULL || (capacity > 0 && items == NULL)) return SK_E_POINTER;
    if (SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_REFERENCES) return SK_E_INVALIDARG;
    for (i = 0; i < object->arrayCount; ++i) {
        StoredObject* target;
        if (object->arrays[i].array != property) continue;
        target = &store->objects[object->arrays[i].object];
        if (capacity > 0 && listed < capacity) {
            ++target->references;
            items[listed] = &target->iface;
        }
        ++listed;
    }
    *count = capacity == 0 || listed < capacity ? listed : capacity;
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectAddToReferenceArray(IcwzObject* self, U32 property, IcwzObject* other) {
    StoredObject* object = ObjectOf(self);
    int target;
    if (SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_REFERENCES) return SK_E_INVALIDARG;
    if (other == NULL) return SK_E_POINTER;
    target = IndexOf(StoreOfObject(object), other);
    if (target < 0) return SK_E_INVALIDARG;
    if (FindReference(object, property, target) >= 0) return SK_S_FALSE;
    if (object->arrayCount == STORE_MAX_REFERENCES) return SK_E_OUTOFMEMORY;
    object->arrays[object->arrayCount].array = property;
    object->arrays[object->arrayCount++].object = target;
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectRemoveFromReferenceArray(IcwzObject* self, U32 property, IcwzObject* other) {
    StoredObject* object = ObjectOf(self);
    int target, listed;
    if (SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_REFERENCES) return SK_E_INVALIDARG;
    if (other == NULL) return SK_E_POINTER;
    target = IndexOf(StoreOfObject(object), other);
    listed = target < 0 ? -1 : FindReference(object, property, target);
    if (listed < 0) return SK_S_FALSE;
    memmove(&object->arrays[listed], &object->arrays[listed + 1],
            (size_t)(object->arrayCount - listed - 1) * sizeof object->arrays[0]);
    --object->arrayCount;
    return SK_S_OK;
}

static HRESULT SK_STDCALL ObjectGetReferenceArrayAsEnum(IcwzObject* self, U32 zero, U32 property, IcwzEnumID** out);

static const struct IcwzObjectVtbl kObjectMethods = {
    ObjectQueryInterface,
    ObjectAddRef,
    ObjectRelease,
    ObjectGetID,
    ObjectIsType,
    ObjectSetI32,
    ObjectSetU32,
    ObjectSetString,
    ObjectSetReferenceArray,
    ObjectGetU32,
    ObjectGetString,
    ObjectGetReferenceArray,
    ObjectAddToReferenceArray,
    ObjectRemoveFromReferenceArray,
    ObjectGetReferenceArrayAsEnum,
};

/* ---- queries and walks ---- */

static StoreView* ViewOf(void* self) { return (StoreView*)self; }

static HRESULT SK_STDCALL ViewQueryInterface(IcwzUnknown* self, const ObjectId* iid, void** out) {
    if (out == NULL) return SK_E_POINTER;
    *out = NULL;
    if (iid == NULL || !SameId(iid, &IID_IcwzUnknown)) return SK_E_NOINTERFACE;
    ++ViewOf(self)->references;
    *out = self;
    return SK_S_OK;
}
static U32 SK_STDCALL ViewAddRef(IcwzUnknown* self) { return ++ViewOf(self)->references; }
static U32 SK_STDCALL ViewRelease(IcwzUnknown* self) {
    StoreView* view = ViewOf(self);
    return view->references == 0 ? 0 : --view->references;
}

static const struct IcwzUnknownVtbl kQueryMethods = {ViewQueryInterface, ViewAddRef, ViewRelease};

/* The walks' first three slots, typed for their interface. */
#define VIEW_UNKNOWN_METHODS(Interface)                                                                    \
    static HRESULT SK_STDCALL Interface##QueryInterface(Interface* self, const ObjectId* iid, void** out) { \
        return ViewQueryInterface((IcwzUnknown*)self, iid, out);                                           \
    }                                                                                                      \
    static U32 SK_STDCALL Interface##AddRef(Interface* self) { return ViewAddRef((IcwzUnknown*)self); }    \
    static U32 SK_STDCALL Interface##Release(Interface* self) { return ViewRelease((IcwzUnknown*)self); }
VIEW_UNKNOWN_METHODS(IcwzEnumObject)
VIEW_UNKNOWN_METHODS(IcwzEnumID)

static HRESULT SK_STDCALL ObjectWalkNext(IcwzEnumObject* self, U32 count, IcwzObject** objects, U32* fetched) {
    StoreView* view = ViewOf(self);
    U32 delivered = 0;
    if (count > 0 && objects == NULL) return SK_E_POINTER;
    while (delivered < count && view->position < view->memberCount) {
        StoredObject* next = &view->store->objects[view->members[view->position++]];
        if (!next->inStore) continue; /* removed since the walk began */
        ++next->references;
        objects[delivered++] = &next->iface;
    }
    if (fetched != NULL) *fetched = delivered;
    return delivered == count ? SK_S_OK : SK_S_FALSE;
}

static const struct IcwzEnumObjectVtbl kObjectWalkMethods = {
    IcwzEnumObjectQueryInterface,
    IcwzEnumObjectAddRef,
    IcwzEnumObjectRelease,
    ObjectWalkNext,
};

static HRESULT SK_STDCALL IdWalkNext(IcwzEnumID* self, U32 count, ObjectId* ids, U32* fetched) {
    StoreView* view = ViewOf(self);
    U32 delivered = 0;
    if (count > 0 && ids == NULL) return SK_E_POINTER;
    while (delivered < count && view->position < view->memberCount)
        ids[delivered++] = view->store->objects[view->members[view->position++]].id;
    if (fetched != NULL) *fetched = delivered;
    return delivered == count ? SK_S_OK : SK_S_FALSE;
}

static const struct IcwzEnumIDVtbl kIdWalkMethods = {
    IcwzEnumIDQueryInterface,
    IcwzEnumIDAddRef,
    IcwzEnumIDRelease,
    IdWalkNext,
};

/* A free view with one reference for the caller, or null. */
static StoreView* OpenView(TinyStore* store, const void* vtbl) {
    int i;
    for (i = 0; i < STORE_MAX_VIEWS; ++i) {
        StoreView* view = &store->views[i];
        if (view->references != 0) continue;
        memset(view, 0, sizeof *view);
        view->iface.query.lpVtbl = (const struct IcwzUnknownVtbl*)vtbl;
        view->references = 1;
        view->store = store;
        return view;
    }
    return NULL;
}

static HRESULT SK_STDCALL ObjectGetReferenceArrayAsEnum(IcwzObject* self, U32 zero, U32 property, IcwzEnumID** out) {
    StoredObject* object = ObjectOf(self);
    StoreView* view;
    int i;
    if (out == NULL) return SK_E_POINTER;
    *out = NULL;
    if (zero != 0 || SK_PROPERTY_TYPE_OF(property) != SK_PROPERTY_TYPE_REFERENCES) return SK_E_INVALIDARG;
    view = OpenView(StoreOfObject(object), &kIdWalkMethods);
    if (view == NULL) return SK_E_OUTOFMEMORY;
    for (i = 0; i < object->arrayCount; ++i)
        if (object->arrays[i].array == property) view->members[view->memberCount++] = object->arrays[i].object;
    *out = &view->iface.ids;
    return SK_S_OK;
}

/* ---- the storage and its fast interface ---- */

static TinyStore* StoreOfStorage(IcwzStorage* self) { return (TinyStore*)self; }
static TinyStore* StoreOfFast(IcwzFastStorage* self) {
    return (TinyStore*)((char*)self - offsetof(TinyStore, fast));
}

static HRESULT StoreQueryInterface(TinyStore* store, const ObjectId* iid, void** out) {
    if (out == NULL) return SK_E_POINTER;
    *out = NULL;
    if (iid == NULL) return SK_E_NOINTERFACE;
    if (SameId(iid, &IID_IcwzUnknown))
        *out = &store->storage;
    else if (SameId(iid, &IID_IcwzFastStorage))
        *out = &store->fast;
    else
        return SK_E_NOINTERFACE;
    ++store->references;
    return SK_S_OK;
}

static HRESULT SK_STDCALL StorageQueryInterface(IcwzStorage* self, const ObjectId* iid, void** out) {
    return StoreQueryInterface(StoreOfStorage(self), iid, out);
}
static U32 SK_STDCALL StorageAddRef(IcwzStorage* self) { return ++StoreOfStorage(self)->references; }
static U32 SK_STDCALL StorageRelease(IcwzStorage* self) {
    TinyStore* store = StoreOfStorage(self);
    return store->references == 0 ? 0 : --store->references;
}

static HRESULT SK_STDCALL StorageCreateObjectQuery(IcwzStorage* self, ObjectId classId, U32 zero1, U32 zero2,
                                                   IcwzUnknown** query) {
    StoreView* view;
    if (query == NULL) return SK_E_POINTER;
    *query = NULL;
    if (zero1 != 0 || zero2 != 0) return SK_E_INVALIDARG;
    view = OpenView(StoreOfStorage(self), &kQueryMethods);
    if (view == NULL) return SK_E_OUTOFMEMORY;
    view->classId = classId;
    *query = &view->iface.query;
    return SK_S_OK;
}

static HRESULT SK_STDCALL StorageCreateInstance(IcwzStorage* self, ObjectId classId, U32 one, IcwzObject** object) {
    if (object == NULL) return SK_E_POINTER;
    *object = NULL;
    if (one != 1) return SK_E_INVALIDARG;
    *object = TinyStore_Create(StoreOfStorage(self), &classId);
    return *object != NULL ? SK_S_OK : SK_E_OUTOFMEMORY;
}

static const struct IcwzStorageVtbl kStorageMethods = {
    StorageQueryInterface, StorageAddRef, StorageRelease, StorageCreateObjectQuery, StorageCreateInstance,
};

static HRESULT SK_STDCALL FastQueryInterface(IcwzFastStorage* self, const ObjectId* iid, void** out) {
    return StoreQueryInterface(StoreOfFast(self), iid, out);
}
static U32 SK_STDCALL FastAddRef(IcwzFastStorage* self) { return ++StoreOfFast(self)->references; }
static U32 SK_STDCALL FastRelease(IcwzFastStorage* self) {
    TinyStore* store = StoreOfFast(self);
    return store->references == 0 ? 0 : --store->references;
}

static HRESULT SK_STDCALL FastEnumObjects(IcwzFastStorage* self, IcwzUnknown* query, IcwzEnumObject** out) {
    TinyStore* store = StoreOfFast(self);
    const StoreView* asked = ViewOf(query);
    StoreView* walk;
    int i;
    if (out == NULL) return SK_E_POINTER;
    *out = NULL;
    if (query == NULL || query->lpVtbl != &kQueryMethods) return SK_E_INVALIDARG;
    walk = OpenView(store, &kObjectWalkMethods);
    if (walk == NULL) return SK_E_OUTOFMEMORY;
    for (i = 0; i < store->objectCount; ++i)
        if (store->objects[i].inStore && SameId(&store->objects[i].classId, &asked->classId))
            walk->members[walk->memberCount++] = i;
    *out = &walk->iface.objects;
    return SK_S_OK;
}

static HRESULT SK_STDCALL FastGetObject(IcwzFastStorage* self, ObjectId id, ObjectId classId, IcwzObject** object) {
    TinyStore* store = StoreOfFast(self);
    int i;
    if (object == NULL) return SK_E_POINTER;
    *object = NULL;
    for (i = 0; i < store->objectCount; ++i) {
        StoredObject* candidate = &store->objects[i];
        if (!candidate->inStore || !SameId(&candidate->id, &id) || !SameId(&candidate->classId, &classId)) continue;
        ++candidate->references;
        *object = &candidate->iface;
        return SK_S_OK;
    }
    return STATUS_NOT_FOUND;
}

static HRESULT SK_STDCALL FastRemoveObject(IcwzFastStorage* self, IcwzObject* object) {
    const int index = IndexOf(StoreOfFast(self), object);
    if (object == NULL) return SK_E_POINTER;
    if (index < 0 || !StoreOfFast(self)->objects[index].inStore) return STATUS_NOT_FOUND;
    StoreOfFast(self)->objects[index].inStore = 0;
    return SK_S_OK;
}

static const struct IcwzFastStorageVtbl kFastMethods = {
    FastQueryInterface, FastAddRef, FastRelease, FastEnumObjects, {FastGetObject}, FastRemoveObject,
};

/* ---- the owner's side ---- */

void TinyStore_Init(TinyStore* store, StoreAllocFn* alloc) {
    memset(store, 0, sizeof *store);
    store->storage.lpVtbl = &kStorageMethods;
    store->fast.lpVtbl = &kFastMethods;
    store->references = 1;
    store->alloc = alloc;
}

IcwzObject* TinyStore_Create(TinyStore* store, const ObjectId* classId) {
    static const ObjectId kIdPattern = {0, 0x5A3F, 0x4E11, {0x80, 0x00, 0x53, 0x41, 0x4D, 0x50, 0x4C, 0x45}};
    StoredObject* object;
    if (store->objectCount == STORE_MAX_OBJECTS) return NULL;
    object = &store->objects[store->objectCount++];
    memset(object, 0, sizeof *object);
    object->iface.lpVtbl = &kObjectMethods;
    object->references = 1;
    object->id = kIdPattern;
    object->id.Data1 = (U32)store->objectCount;
    object->classId = *classId;
    object->inStore = 1;
    object->store = store;
    return &object->iface;
}

U32 TinyStore_ReferencesHeld(const TinyStore* store) {
    U32 held = store->references - 1;
    int i;
    for (i = 0; i < store->objectCount; ++i) held += store->objects[i].references;
    for (i = 0; i < STORE_MAX_VIEWS; ++i) held += store->views[i].references;
    return held;
}
