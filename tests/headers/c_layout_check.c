/* Compiled as C: every slot of the method tables sits where the binary
   interface puts it, the types have their sizes, and the names and
   function types of the headers serve a C host. */
#include <stddef.h>

#include "serialkiv/cwzutils.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/property_names.h"
#include "serialkiv/serial_driver.h"
#include "serialkiv/serialkiv.h"

/* Turns the layout of the headers into compile-time asserts, so that a moved, added or dropped
   table entry stops the build before a host can call the wrong method. SLOT fixes the place of one
   entry and SLOTS the length of a table, both counted in pointers, so the same numbers hold for
   4-byte and 8-byte pointers. The functions after the asserts are there to be compiled: they bind
   an export by its type, call through lpVtbl, fill a change record and build a table from the name
   lists, all in plain C. */
#define SLOT(table, method, slot) \
    SK_STATIC_ASSERT(offsetof(struct table, method) == (slot) * sizeof(void*), #table "." #method " is slot " #slot)
/* The length catches an entry added at the end or between two checked slots, which the offsets
   alone could let through. */
#define SLOTS(table, count) \
    SK_STATIC_ASSERT(sizeof(struct table) == (count) * sizeof(void*), #table " has " #count " slots")

SLOT(IcwzUnknownVtbl, QueryInterface, 0);
SLOT(IcwzUnknownVtbl, AddRef, 1);
SLOT(IcwzUnknownVtbl, Release, 2);
SLOTS(IcwzUnknownVtbl, 3);

/* Release in slot 2 shows that the three base methods come first here too. The object's own
   methods then fill slots 3 to 14, which makes 15 entries. */
SLOT(IcwzObjectVtbl, Release, 2);
SLOT(IcwzObjectVtbl, GetID, 3);
SLOT(IcwzObjectVtbl, IsType, 4);
SLOT(IcwzObjectVtbl, SetI32, 5);
SLOT(IcwzObjectVtbl, SetU32, 6);
SLOT(IcwzObjectVtbl, SetString, 7);
SLOT(IcwzObjectVtbl, SetReferenceArray, 8);
SLOT(IcwzObjectVtbl, GetU32, 9);
SLOT(IcwzObjectVtbl, GetString, 10);
SLOT(IcwzObjectVtbl, GetReferenceArray, 11);
SLOT(IcwzObjectVtbl, AddToReferenceArray, 12);
SLOT(IcwzObjectVtbl, RemoveFromReferenceArray, 13);
SLOT(IcwzObjectVtbl, GetReferenceArrayAsEnum, 14);
SLOTS(IcwzObjectVtbl, 15);

SLOT(IcwzEnumIDVtbl, Next, 3);
SLOTS(IcwzEnumIDVtbl, 4);
SLOT(IcwzEnumObjectVtbl, Next, 3);
SLOTS(IcwzEnumObjectVtbl, 4);

SLOT(IcwzStorageVtbl, CreateObjectQuery, 3);
SLOT(IcwzStorageVtbl, CreateInstance, 4);
SLOTS(IcwzStorageVtbl, 5);

SLOT(IcwzFastStorageVtbl, EnumObjects, 3);
/* Three names for one entry: all sit in slot 4 and the table still has 6 slots. A host in which
   GetObject is a macro for the A or W name therefore reaches the same method. */
SLOT(IcwzFastStorageVtbl, GetObject, 4);
SLOT(IcwzFastStorageVtbl, GetObjectA, 4);
SLOT(IcwzFastStorageVtbl, GetObjectW, 4);
SLOT(IcwzFastStorageVtbl, RemoveObject, 5);
SLOTS(IcwzFastStorageVtbl, 6);

/* The first and last own slots are checked, and the length of 8 fixes how many lie between them. */
SLOT(IcwzResourceExpertVtbl, SetHostValue, 3);
SLOT(IcwzResourceExpertVtbl, Slot7, 7);
SLOTS(IcwzResourceExpertVtbl, 8);
/* Each numbered table continues the one before, growing from 8 to 10, 12 and 13 slots, so a host
   that knows a shorter table can use a longer one. */
SLOT(IcwzResourceExpert2Vtbl, Slot8, 8);
SLOT(IcwzResourceExpert2Vtbl, Slot9, 9);
SLOTS(IcwzResourceExpert2Vtbl, 10);
SLOT(IcwzResourceExpert3Vtbl, Slot10, 10);
SLOT(IcwzResourceExpert3Vtbl, Slot11, 11);
SLOTS(IcwzResourceExpert3Vtbl, 12);
SLOT(IcwzResourceExpert4Vtbl, QueryInterface, 0);
SLOT(IcwzResourceExpert4Vtbl, SetHostValue, 3);
SLOT(IcwzResourceExpert4Vtbl, Slot4, 4);
SLOT(IcwzResourceExpert4Vtbl, Slot5, 5);
SLOT(IcwzResourceExpert4Vtbl, Slot6, 6);
SLOT(IcwzResourceExpert4Vtbl, Slot9, 9);
/* Slot 12 is byte offset 48 with 4-byte pointers and 96 with 8-byte ones. */
SLOT(IcwzResourceExpert4Vtbl, ApplyPortChanges, 12);
SLOTS(IcwzResourceExpert4Vtbl, 13);

SK_STATIC_ASSERT(offsetof(struct IcwzObject, lpVtbl) == 0, "the method table comes first");
SK_STATIC_ASSERT(sizeof(ObjectId) == 16, "an identifier is 16 bytes");
SK_STATIC_ASSERT(offsetof(ObjectId, Data4) == 8, "the eight single bytes follow the three groups");
SK_STATIC_ASSERT(sizeof(WideChar) == 2, "wide text is 16-bit");
/* That is 12 bytes with 4-byte pointers and 24 with 8-byte ones. The list has to start at the
   third word whatever the width of the count before it. */
SK_STATIC_ASSERT(sizeof(ChangeRecord) == 3 * sizeof(void*), "a change record is three words");
SK_STATIC_ASSERT(offsetof(ChangeRecord, properties) == 2 * sizeof(void*), "the property list is the third word");
/* SK_S_FALSE is a success code, so a caller testing with SK_FAILED goes on after it. */
SK_STATIC_ASSERT(SK_E_NOINTERFACE < 0 && SK_FAILED(SK_E_FAIL) && !SK_FAILED(SK_S_FALSE), "failures are negative");
/* Compares lengths, with the terminating zero counted on both sides. */
SK_STATIC_ASSERT(sizeof kSerialDriverPath == sizeof "C:\\vy-rt\\system\\serial.dll", "the driver's path");

/* A host binds the exports by these types and calls through the tables. */
HRESULT DetectThrough(SerialKiv_DetectBoards_t* detect, IcwzStorage* storage, IcwzObject* parent, uint8_t* changed);
/* Asks the storage for its fast interface before detecting and returns the query's own status if
   it has none. The reference gained is given back at once, since detect receives the original
   storage pointer. */
HRESULT DetectThrough(SerialKiv_DetectBoards_t* detect, IcwzStorage* storage, IcwzObject* parent, uint8_t* changed) {
    IcwzFastStorage* fast = NULL;
    HRESULT hr = storage->lpVtbl->QueryInterface(storage, &IID_IcwzFastStorage, (void**)&fast);
    if (SK_FAILED(hr)) return hr;
    fast->lpVtbl->Release(fast);
    return detect(storage, parent, changed);
}

const char* NameOf(PropertyId property);
/* Joins the three name lists into one array and searches it from the front. An identifier found in
   none of them gives NULL, which the caller has to expect. */
const char* NameOf(PropertyId property) {
    const PropertyIdName names[] = {SK_PORT_PROPERTY_NAMES, SK_BOARD_PROPERTY_NAMES, SK_REFERENCE_ARRAY_NAMES};
    size_t i;
    for (i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (names[i].id == property) return names[i].name;
    return NULL;
}

HRESULT Apply(IcwzResourceExpert4* expert, IcwzObject* port);
/* The record points at the local list, so both stay valid just until the call returns.
   propertyCount must equal the length of that list, 2 here. */
HRESULT Apply(IcwzResourceExpert4* expert, IcwzObject* port) {
    const U32 changed[] = {PropRxFifo, PropTxFifo};
    ChangeRecord record;
    record.object = port;
    record.propertyCount = 2;
    record.properties = changed;
    /* The first argument after the object has to be 0, as any call with 1 there is refused with a
       failure. The 1 near the end is the number of records. */
    return expert->lpVtbl->ApplyPortChanges(expert, 0, 0, 0, 0, 1, &record);
}

void* Allocate(U32 size);
void* Allocate(U32 size) { return cwzAlloc(size); }
