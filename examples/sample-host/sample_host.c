/* A host in C that loads serialkiv.dll as the framework would: it reads the
   module's component text, creates its expert and walks the expert's
   interfaces, runs a detection into a store of its own and asks the queries
   and the settings import. What it prints depends on the module and the
   driver's rack alone: no addresses, no times. */
#include <stdio.h>
#include <string.h>

#include "kernel32_imports.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/property_names.h"
#include "serialkiv/serialkiv.h"
#include "tiny_store.h"

/* The class of the object that the host hangs the detected boards below. */
static const ObjectId kParentClassId = {0x5A3F0000, 0x0001, 0x4E11, {0x80, 0x00, 0x50, 0x41, 0x52, 0x45, 0x4E, 0x54}};

/* The signature of cwzFree, calling convention included. GetProcAddress hands back an untyped
   function pointer, so Bind's result has to be cast to exactly this type before a call. */
typedef void SK_STDCALL FreeFn(void* block);

/* The module's exports and its utility library's allocator. */
typedef struct Module {
    /* LoadModule takes a load count on each of the two libraries, and main gives both back at its
       very end. The function pointers below hold only while the libraries stay loaded. */
    void* library;
    void* utilities;
    cwzGetResourceExpertsAsComponents_t* getComponents;
    cwzCreateResourceExpert_t* createExpert;
    SerialKiv_DetectBoards_t* detectBoards;
    SerialKiv_PortFindBoard_t* portFindBoard;
    SerialKiv_PortGetInfo_t* portGetInfo;
    SerialKiv_IsSecondBoardGreater_t* isSecondBoardGreater;
    SerialKiv_IsSecondPortGreater_t* isSecondPortGreater;
    SerialKiv_ImportAdvancedSettings_t* importAdvancedSettings;
    StoreAllocFn* alloc;
    FreeFn* free;
} Module;

/* Looks up one export and reports a missing one by name. A null library counts as the export
   missing, without a lookup. The flag is set on failure but not cleared on success, so one flag
   can gather the outcome of many calls. */
static SampleProc Bind(void* library, const char* name, int* missing) {
    SampleProc proc = library != NULL ? GetProcAddress(library, name) : NULL;
    if (proc == NULL) {
        printf("missing export: %s\n", name);
        *missing = 1;
    }
    return proc;
}

/* Loads the module beside the program and takes what the sample calls; 0
   when anything is missing. */
static int LoadModule(Module* module) {
    int missing = 0;
    module->library = LoadLibraryA("serialkiv.dll");
    if (module->library == NULL) {
        printf("serialkiv.dll: not loaded\n");
        return 0;
    }
/* Each export into the field of its function type. */
#define BIND_EXPORT(field, name) module->field = (name##_t*)Bind(module->library, #name, &missing)
    /* The one name gives both the function type and the text looked up, so the two cannot drift
       apart: this line casts to cwzGetResourceExpertsAsComponents_t* and asks for
       "cwzGetResourceExpertsAsComponents". */
    BIND_EXPORT(getComponents, cwzGetResourceExpertsAsComponents);
    BIND_EXPORT(createExpert, cwzCreateResourceExpert);
    BIND_EXPORT(detectBoards, SerialKiv_DetectBoards);
    BIND_EXPORT(portFindBoard, SerialKiv_PortFindBoard);
    BIND_EXPORT(portGetInfo, SerialKiv_PortGetInfo);
    BIND_EXPORT(isSecondBoardGreater, SerialKiv_IsSecondBoardGreater);
    BIND_EXPORT(isSecondPortGreater, SerialKiv_IsSecondPortGreater);
    BIND_EXPORT(importAdvancedSettings, SerialKiv_ImportAdvancedSettings);
#undef BIND_EXPORT
    /* Already mapped for the module, which imports it. */
    module->utilities = LoadLibraryA("cwzutils.dll");
    module->alloc = (StoreAllocFn*)Bind(module->utilities, "cwzAlloc", &missing);
    module->free = (FreeFn*)Bind(module->utilities, "cwzFree", &missing);
    /* The test comes after the last lookup rather than after the first failure, so that one run
       lists every export that is missing. */
    return !missing;
}

/* Prints an id in the usual braced form, with the first two bytes of Data4 as a group of their
   own: kParentClassId comes out as {5A3F0000-0001-4E11-8000-504152454E54}. */
static void PrintId(const ObjectId* id) {
    printf("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", (unsigned long)id->Data1, (unsigned)id->Data2,
           (unsigned)id->Data3, id->Data4[0], id->Data4[1], id->Data4[2], id->Data4[3], id->Data4[4], id->Data4[5],
           id->Data4[6], id->Data4[7]);
}

static const char* Yes(int condition) { return condition ? "yes" : "no"; }

/* The COMPONENT_INFO resource, one line of its text at a time. */
static void ShowComponentText(void* library) {
    /* The resource's name comes before its type in this call. Each of the three steps runs only if
       the one before gave something, so a single null test on the text covers them all. */
    void* found = FindResourceA(library, "BINDING_CLASSES", "COMPONENT_INFO");
    void* loaded = found != NULL ? LoadResource(library, found) : NULL;
    const char* text = loaded != NULL ? (const char*)LockResource(loaded) : NULL;
    uint32_t size, start = 0, end;
    if (text == NULL) {
        printf("component text: none\n");
        return;
    }
    /* The end of the text is known from this size alone; the loops below do not look for a
       terminator. */
    size = SizeofResource(library, found);
    printf("component text: %lu bytes\n", (unsigned long)size);
    while (start < size) {
        /* Stops at the line's break or at the end of the text, so a last line without a break is
           still printed. */
        for (end = start; end < size && text[end] != '\r' && text[end] != '\n'; ++end) {
        }
        /* The precision limits the output to the line itself, which is followed by its break and
           not by a terminator. */
        printf("  %.*s\n", (int)(end - start), text + start);
        start = end;
        /* CR LF is taken as one break, and a lone CR or LF as one too. Thus "a", CR LF, CR LF, "b"
           prints as three lines, the middle one empty. Each pass moves past at least one byte, so
           the outer loop ends. */
        if (start < size && text[start] == '\r') ++start;
        if (start < size && text[start] == '\n') ++start;
    }
}

/* Puts a little-endian number together byte by byte, so the address needs no alignment: 78 56 34
   12 gives 0x12345678. Each byte is widened to U32 first, so that the shift by 24 cannot reach the
   sign bit of an int. */
static U32 ReadU32(const unsigned char* at) {
    return (U32)at[0] | (U32)at[1] << 8 | (U32)at[2] << 16 | (U32)at[3] << 24;
}

/* The descriptor's written fields; the block is the host's to free. */
static void ShowDescriptor(const Module* module) {
    /* Both start out empty, so that the line printed after the call has defined values even when
       the call fails without writing them. */
    void* block = NULL;
    U32 count = 0;
    const HRESULT hr = module->getComponents(&block, &count);
    printf("cwzGetResourceExpertsAsComponents: 0x%08lX, %lu component\n", (unsigned long)hr, (unsigned long)count);
    if (block != NULL) {
        const unsigned char* bytes = (const unsigned char*)block;
        ObjectId classId;
        /* The class id is read from its place in the block, bytes 8 to 23: Data1 at 8, Data2 at
           12, Data3 at 14 and the eight bytes of Data4 from 16. */
        classId.Data1 = ReadU32(bytes + 8);
        classId.Data2 = (uint16_t)(bytes[12] | bytes[13] << 8);
        classId.Data3 = (uint16_t)(bytes[14] | bytes[15] << 8);
        memcpy(classId.Data4, bytes + 16, sizeof classId.Data4);
        printf("  kind %lu, class ", (unsigned long)ReadU32(bytes));
        PrintId(&classId);
        printf(" (the expert class: %s)\n", Yes(memcmp(&classId, &ExpertClassId, sizeof classId) == 0));
        /* Goes back through the utility library's cwzFree and not the C library's free, which
           belongs to a different allocator. */
        module->free(block);
    }
}

/* Each interface that a host may ask of the expert, and one it must refuse. */
static void WalkExpert(IcwzResourceExpert4* expert) {
    static const struct {
        const ObjectId* iid;
        const char* name;
    } kAsked[] = {
        {&IID_IcwzUnknown, "IcwzUnknown"},
        {&IID_IcwzResourceExpert, "IcwzResourceExpert"},
        {&IID_IcwzResourceExpert4, "IcwzResourceExpert4"},
        {&IID_IcwzFastStorage, "IcwzFastStorage"},
    };
    size_t i;
    for (i = 0; i < sizeof kAsked / sizeof kAsked[0]; ++i) {
        /* Cleared for every question, so that a refusal which leaves it unwritten is not taken for
           the previous answer and released a second time. */
        void* answer = NULL;
        const HRESULT hr = expert->lpVtbl->QueryInterface(expert, kAsked[i].iid, &answer);
        printf("  QueryInterface %s: 0x%08lX", kAsked[i].name, (unsigned long)hr);
        if (answer != NULL) {
            /* Release is reached through the base interface, whichever one was asked for. It gives
               back the reference that the successful query added, so the walk leaves the expert's
               count as it found it. */
            IcwzUnknown* unknown = (IcwzUnknown*)answer;
            printf(", the same object: %s, Release leaves %lu", Yes(answer == (void*)expert),
                   (unsigned long)unknown->lpVtbl->Release(unknown));
        }
        printf("\n");
    }
    /* This pair cancels out too: main still holds the reference it got from the creation and
       releases it at the end. */
    printf("  AddRef: %lu\n", (unsigned long)expert->lpVtbl->AddRef(expert));
    printf("  Release: %lu\n", (unsigned long)expert->lpVtbl->Release(expert));
}

/* ---- the store as text ---- */

static const char* PropertyName(PropertyId property) {
    /* The three macros expand to initializers that together make one table. A property in none of
       them gives null, and ShowValue then prints its number in hexadecimal. */
    const PropertyIdName names[] = {SK_PORT_PROPERTY_NAMES, SK_BOARD_PROPERTY_NAMES, SK_REFERENCE_ARRAY_NAMES};
    size_t i;
    for (i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (names[i].id == property) return names[i].name;
    return NULL;
}

static const char* ClassName(const ObjectId* classId) {
    if (memcmp(classId, &PortClassId, sizeof *classId) == 0) return "port";
    if (memcmp(classId, &BoardClassId, sizeof *classId) == 0) return "board";
    if (memcmp(classId, &kParentClassId, sizeof *classId) == 0) return "parent";
    return "other";
}

/* Objects are shown by their number, their place in the store's table. */
static int NumberOf(const TinyStore* store, const ObjectId* id) {
    /* Removed objects are found as well, since they keep their place in the table; -1 means that
       no object has the id. */
    int i;
    for (i = 0; i < store->objectCount; ++i)
        if (memcmp(&store->objects[i].id, id, sizeof *id) == 0) return i;
    return -1;
}

static void PrintText(const WideChar* text) {
    /* A character outside ASCII prints as '?', one for each WideChar, so the output does not
       depend on the console's code page. */
    for (; *text != 0; ++text) putchar(*text < 0x80 ? (char)*text : '?');
}

static void ShowValue(const StoredValue* value) {
    const char* name = PropertyName(value->property);
    if (name != NULL)
        printf("    %s = ", name);
    else
        printf("    0x%08lX = ", (unsigned long)value->property);
    /* The property id itself carries the type of its value, and that decides whether the text or
       the number of the stored value is read. */
    switch (SK_PROPERTY_TYPE_OF(value->property)) {
        case SK_PROPERTY_TYPE_TEXT: printf("\""); PrintText(value->text); printf("\"\n"); break;
        /* The number is turned into an I32 before it is widened, so a stored 0xFFFFFFFF prints as
           -1 and not as 4294967295. */
        case SK_PROPERTY_TYPE_I32: printf("%ld\n", (long)(I32)value->number); break;
        default: printf("%lu\n", (unsigned long)value->number); break;
    }
}

static void ShowStore(const TinyStore* store) {
    int i, v;
    for (i = 0; i < store->objectCount; ++i) {
        const StoredObject* object = &store->objects[i];
        /* The index printed here is the number that NumberOf gives, so a board that FindBoard
           reports can be looked up in this listing. */
        printf("  object %d: %s%s\n", i, ClassName(&object->classId), object->inStore ? "" : " (removed)");
        for (v = 0; v < object->valueCount; ++v) ShowValue(&object->values[v]);
        for (v = 0; v < object->arrayCount; ++v)
            printf("    %s += object %d\n", PropertyName(object->arrays[v].array), object->arrays[v].object);
    }
}

/* ---- detection, queries, import ---- */

static HRESULT Detect(const Module* module, TinyStore* store, IcwzObject* parent) {
    /* Starts as neither 0 nor 1, so that a call which leaves the flag unwritten shows up as 2. */
    uint8_t changed = 2;
    const HRESULT hr = module->detectBoards(&store->storage, parent, &changed);
    printf("SerialKiv_DetectBoards: 0x%08lX, boards changed: %u\n", (unsigned long)hr, (unsigned)changed);
    return hr;
}

static HRESULT FindBoard(const Module* module, const TinyStore* store, const char* port) {
    ObjectId board, boardClass;
    HRESULT hr;
    memset(&board, 0, sizeof board);
    memset(&boardClass, 0, sizeof boardClass);
    /* The query is given the port name but no store; the store serves only to turn the id it
       answers into an object number. */
    hr = module->portFindBoard(0, port, &board, &boardClass);
    printf("SerialKiv_PortFindBoard %s: 0x%08lX", port, (unsigned long)hr);
    if (!SK_FAILED(hr)) printf(", object %d, class %s", NumberOf(store, &board), ClassName(&boardClass));
    printf("\n");
    return hr;
}

static HRESULT GetInfo(const Module* module, const char* port) {
    char label[64];
    U32 maxBaudRate = 0;
    HRESULT hr;
    memset(label, 0, sizeof label);
    hr = module->portGetInfo(0, port, &maxBaudRate, sizeof label, label);
    printf("SerialKiv_PortGetInfo %s: 0x%08lX", port, (unsigned long)hr);
    /* The precision keeps the print within the 64 bytes of the label even if no terminator was
       written. */
    if (!SK_FAILED(hr)) printf(", max baud rate %lu, label \"%.63s\"", (unsigned long)maxBaudRate, label);
    printf("\n");
    return hr;
}

static void ComparePorts(const Module* module, const char* a, const char* b) {
    printf("SerialKiv_IsSecondPortGreater %s %s: %u\n", a, b, (unsigned)module->isSecondPortGreater(0, a, b));
}

/* The first two board objects of the store, compared both ways. */
static void CompareBoards(const Module* module, TinyStore* store) {
    IcwzObject* boards[2];
    int found = 0, i;
    for (i = 0; i < store->objectCount && found < 2; ++i)
        if (memcmp(&store->objects[i].classId, &BoardClassId, sizeof(ObjectId)) == 0)
            boards[found++] = &store->objects[i].iface;
    /* With fewer than two boards found, part of the array has no value yet and must not be read. */
    if (found < 2) {
        printf("SerialKiv_IsSecondBoardGreater: fewer than two boards\n");
        return;
    }
    printf("SerialKiv_IsSecondBoardGreater first second: %u\n",
           (unsigned)module->isSecondBoardGreater(boards[0], boards[1]));
    printf("SerialKiv_IsSecondBoardGreater second first: %u\n",
           (unsigned)module->isSecondBoardGreater(boards[1], boards[0]));
}

/* The store object of the port named `port`, or null. */
static IcwzObject* PortObject(TinyStore* store, const char* port) {
    int i;
    for (i = 0; i < store->objectCount; ++i) {
        StoredObject* object = &store->objects[i];
        /* Reset for each object, so that one without a port name is passed over instead of being
           compared by its predecessor's name. */
        const WideChar* name = NULL;
        int v, c;
        for (v = 0; v < object->valueCount; ++v)
            if (object->values[v].property == PropPortName) name = object->values[v].text;
        if (name == NULL) continue;
        /* Ends at the first difference or at the end of port. The terminator of a shorter stored
           name counts as a difference, so the name is not read past its end. */
        for (c = 0; port[c] != 0 && name[c] == (WideChar)port[c]; ++c) {
        }
        /* Both must end together: for port "COM1" and the stored name "COM10" the loop stops at
           index 4, where the name still has '0', and there is no match. The pointer returned
           carries no reference of its own. */
        if (port[c] == 0 && name[c] == 0) return &object->iface;
    }
    return NULL;
}

/* A user's edit of two FIFO levels of `port`, handed to the expert. */
static HRESULT ApplyChange(IcwzResourceExpert4* expert, TinyStore* store, const char* port) {
    const U32 changed[] = {PropRxFifo, PropTxFifo};
    ChangeRecord record;
    HRESULT hr;
    record.object = PortObject(store, port);
    record.propertyCount = 2;
    record.properties = changed;
    if (record.object == NULL) {
        printf("ApplyPortChanges %s: no such port object\n", port);
        return SK_E_FAIL;
    }
    /* The change record names the properties but not their values, so the new levels have to be in
       the object before the expert is called. */
    record.object->lpVtbl->SetU32(record.object, PropRxFifo, 16);
    record.object->lpVtbl->SetU32(record.object, PropTxFifo, 64);
    hr = expert->lpVtbl->ApplyPortChanges(expert, 0, 0, 0, 0, 1, &record);
    printf("ApplyPortChanges %s RxFifo 16 TxFifo 64: 0x%08lX\n", port, (unsigned long)hr);
    return hr;
}

static HRESULT Import(const Module* module, const char* port) {
    const HRESULT hr = module->importAdvancedSettings(0, port, 1, 2, 3, 1);
    printf("SerialKiv_ImportAdvancedSettings %s: 0x%08lX\n", port, (unsigned long)hr);
    return hr;
}

/* The calls on COM3, the expert and the detection are meant to succeed;
   those on COM1 (a built-in port, on no board), COM99 (no such port) and
   the port class show a refusal. The exit status counts what was meant to
   succeed and did not, so that a script sees a failed run. */
int main(void) {
    static TinyStore store;
    Module module;
    IcwzResourceExpert4* expert = NULL;
    IcwzObject* parent;
    HRESULT hr;
    int failed = 0, freed;

    memset(&module, 0, sizeof module);
    if (!LoadModule(&module)) return 1;
    ShowComponentText(module.library);
    ShowDescriptor(&module);

    hr = module.createExpert(PortClassId, (void**)&expert);
    printf("cwzCreateResourceExpert of the port class: 0x%08lX\n", (unsigned long)hr);
    hr = module.createExpert(ExpertClassId, (void**)&expert);
    printf("cwzCreateResourceExpert: 0x%08lX\n", (unsigned long)hr);
    /* The || yields 0 or 1, so a failed creation counts once even when both conditions hold. The
       run goes on without an expert, and the later steps that need one test for it. */
    failed += SK_FAILED(hr) || expert == NULL;
    if (expert != NULL) WalkExpert(expert);

    /* Needs the allocator that LoadModule bound, so it cannot come before the module is loaded. */
    TinyStore_Init(&store, module.alloc);
    parent = TinyStore_Create(&store, &kParentClassId);
    failed += SK_FAILED(Detect(&module, &store, parent));
    ShowStore(&store);
    /* The second run meets the store as the first one left it, so its flag shows whether a
       repeated detection reports a change. */
    failed += SK_FAILED(Detect(&module, &store, parent));

    failed += SK_FAILED(FindBoard(&module, &store, "COM3"));
    FindBoard(&module, &store, "COM1");
    FindBoard(&module, &store, "COM99");
    failed += SK_FAILED(GetInfo(&module, "COM3"));
    GetInfo(&module, "COM99");
    /* These names tell an order by number from an order by text: 3 comes before 10, but "COM10"
       sorts before "COM3". */
    ComparePorts(&module, "COM3", "COM10");
    ComparePorts(&module, "COM10", "COM3");
    CompareBoards(&module, &store);
    failed += SK_FAILED(Import(&module, "COM3"));
    Import(&module, "COM99");
    if (expert != NULL) failed += SK_FAILED(ApplyChange(expert, &store, "COM3"));

    if (expert != NULL) printf("expert Release: %lu\n", (unsigned long)expert->lpVtbl->Release(expert));
    parent->lpVtbl->Release(parent);
    /* Counted only after the expert and the parent are released, since a reference the sample
       still held itself would show here as a failure. */
    printf("store references still held: %lu\n", (unsigned long)TinyStore_ReferencesHeld(&store));
    failed += TinyStore_ReferencesHeld(&store) != 0;
    /* Gives back only the load count that LoadModule took; the module imports this library, which
       therefore stays mapped until the module goes too. */
    FreeLibrary(module.utilities);
    freed = FreeLibrary(module.library) != 0;
    printf("FreeLibrary: %s\n", Yes(freed));
    failed += !freed;
    if (failed != 0) printf("sample host: %d of the calls meant to succeed failed\n", failed);
    return failed == 0 ? 0 : 1;
}
