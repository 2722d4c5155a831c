// What loading the module costs the host's process, and what a failing call
// allocates: the C runtime's heap walked, the process's handles listed and
// its free thread-local slots counted around LoadLibrary and FreeLibrary,
// and the module's own imports of malloc and free counted around its
// calls. Each test prints its figures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "call_recorder.h"
#include "memory_store.h"
#include "module_loader.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "simserial_client.h"
#include "support/host_parent_class.h"
#include "support/module_image.h"

namespace {

using ::testing::IsEmpty;

// Signed counts, so that a difference between two measurements can be printed as a loss as well as
// a gain.
struct HeapUse {
    long blocks = 0;
    long bytes = 0;
};

// The busy blocks of the heap that malloc of msvcrt.dll serves.
HeapUse RuntimeHeapUse() {
    const auto heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    HeapUse use;
    // The entry must start zeroed, since a null lpData tells HeapWalk to begin with the first
    // block. Each further call goes on from what the previous one left in it.
    PROCESS_HEAP_ENTRY entry{};
    // The lock keeps other threads from changing the heap during the walk, which could otherwise
    // skip blocks or break off.
    HeapLock(heap);
    while (HeapWalk(heap, &entry)) {
        // The walk also reports free blocks, regions and uncommitted ranges; only blocks in use
        // are counted.
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) == 0) continue;
        ++use.blocks;
        use.bytes += static_cast<long>(entry.cbData);
    }
    HeapUnlock(heap);
    return use;
}

// Open handles, found by their values; a fixed table, so that listing them
// allocates nothing on the heap being measured.
struct HandleList {
    static constexpr int kCapacity = 4096;
    HANDLE values[kCapacity];
    int count = 0;

    bool Holds(HANDLE handle) const {
        for (int i = 0; i < count; ++i)
            if (values[i] == handle) return true;
        return false;
    }
};

void ListHandles(HandleList& list) {
    list.count = 0;
    DWORD flags = 0;
    // Handle values are multiples of four, so the table is filled by trying each one from 4 to
    // 16380 and keeping those that the system knows as open. A handle with a higher value is not
    // seen.
    for (std::uintptr_t value = 4; value < 4 * HandleList::kCapacity && list.count < HandleList::kCapacity; value += 4)
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            list.values[list.count++] = reinterpret_cast<HANDLE>(value);
}

// Asks ntdll for the type name of a handle, such as "Event", and answers "?" when the function is
// missing or the query fails.
std::string TypeOfHandle(HANDLE handle) {
    using QueryObject = NTSTATUS(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    constexpr int kObjectTypeInformation = 2;
    // The answer begins with a UNICODE_STRING whose characters lie further on in the same buffer,
    // so the buffer needs the alignment of that structure and must outlive the copy made below.
    alignas(8) unsigned char buffer[512];
    ULONG length = 0;
    if (query == nullptr || query(handle, kObjectTypeInformation, buffer, sizeof buffer, &length) != 0) return "?";
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
    // Length counts bytes and not characters: "Event" has a Length of 10 and five characters. Each
    // one is narrowed to a char.
    return std::string(name->Buffer, name->Buffer + name->Length / 2);
}

// Into `types`, reserved beforehand: type names are short enough to be
// kept inside their strings, so naming the handles allocates nothing.
void NewHandleTypes(const HandleList& before, const HandleList& after, std::vector<std::string>& types) {
    // Handles are told apart by value alone, so one that was closed and whose value was given out
    // again counts as an old one.
    for (int i = 0; i < after.count; ++i)
        if (!before.Holds(after.values[i])) types.push_back(TypeOfHandle(after.values[i]));
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return text.empty() ? "none" : text;
}

// Static storage, as each list takes 4096 handle values: that is much for the stack, and on the
// heap it would disturb the figures. MeasureProcess uses `loaded` again as its working space.
HandleList before, loaded, unloaded;

TEST(ModuleLoad, LeavesTheHeapAndTheHandlesAsItFoundThem) {
    // The path and both vectors get their memory before the first measurement, so that nothing the
    // test itself allocates falls between the heap walks.
    const std::string path = DefaultModulePath();
    std::vector<std::string> made;
    std::vector<std::string> kept;
    made.reserve(HandleList::kCapacity);
    kept.reserve(HandleList::kCapacity);
    // Otherwise the module would bring the library in as its import, and the library's own blocks
    // and handles would be counted as the module's. It is not freed here, so it also stays when
    // the module goes.
    LoadLibraryA("cwzutils.dll");  // the host's own, loaded before the module
    const HeapUse heapBefore = RuntimeHeapUse();
    ListHandles(before);
    HMODULE module = LoadLibraryA(path.c_str());
    const HeapUse heapLoaded = RuntimeHeapUse();
    ListHandles(loaded);
    NewHandleTypes(before, loaded, made);
    ASSERT_NE(module, nullptr) << path;
    FreeLibrary(module);
    const HeapUse heapUnloaded = RuntimeHeapUse();
    ListHandles(unloaded);
    NewHandleTypes(before, unloaded, kept);
    // Joining and printing may allocate, so they wait until the last heap walk is done.
    std::printf("load: C runtime heap %+ld blocks, %+ld bytes; new handles: %s\n", heapLoaded.blocks - heapBefore.blocks,
                heapLoaded.bytes - heapBefore.bytes, Joined(made).c_str());
    std::printf("after unload: C runtime heap %+ld blocks, %+ld bytes; handles left: %s\n",
                heapUnloaded.blocks - heapBefore.blocks, heapUnloaded.bytes - heapBefore.bytes, Joined(kept).c_str());
    // One block is allowed while the module is loaded. After unload the checks below ask for exact
    // equality, so this block too must have been given back.
    EXPECT_LE(heapLoaded.blocks - heapBefore.blocks, 1) << "the C runtime's table of the module's exit functions";
    EXPECT_EQ(heapUnloaded.blocks, heapBefore.blocks) << "blocks the module keeps after unload";
    EXPECT_EQ(heapUnloaded.bytes, heapBefore.bytes) << "bytes the module keeps after unload";
    EXPECT_THAT(made, IsEmpty()) << "handles the start-up opens";
    EXPECT_THAT(kept, IsEmpty()) << "handles left after unload";
}

// Thread-local slots of the process in use: all the free ones taken, counted
// and given back.
int TlsSlotsInUse() {
    // 64 slots and 1024 expansion slots are all that a process can have, so the table cannot
    // overflow. With 1080 of the 1088 free, the answer is 8.
    static DWORD taken[TLS_MINIMUM_AVAILABLE + 1024];
    int free = 0;
    for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) taken[free++] = slot;
    for (int i = 0; i < free; ++i) TlsFree(taken[i]);
    return static_cast<int>(sizeof taken / sizeof taken[0]) - free;
}

struct ProcessUse {
    HeapUse heap;
    int handles = 0;
    int tlsSlots = 0;
};

// The heap is walked first, so that the listing and the slot count cannot show in its figures.
ProcessUse MeasureProcess() {
    ProcessUse use;
    use.heap = RuntimeHeapUse();
    ListHandles(loaded);
    use.handles = loaded.count;
    use.tlsSlots = TlsSlotsInUse();
    return use;
}

// A host that loads the module for each use: load, a detection into a new
// store whose walks fail after the driver's ports are enumerated (so that
// it ends in a thrown store failure), unload.
TEST(ModuleLoad, TenThousandCyclesOfLoadAFailingDetectionAndUnloadCostNothing) {
    const std::string path = DefaultModulePath();
    // This reference keeps the library in the process through all cycles; without it each unload
    // of the module could unload the library too.
    LoadLibraryA("cwzutils.dll");
    const nlohmann::json rack = {{"builtInPorts", {{{"com", 1}, {"attributes", nlohmann::json::object()}}}}};
    using Detect = HRESULT(SK_STDCALL*)(IcwzStorage*, IcwzObject*, std::uint8_t*);
    const auto cycle = [&] {
        simserial::LoadRack(rack);  // afresh, so that the simulated driver's log does not grow
        HMODULE module = LoadLibraryA(path.c_str());
        // -1 marks a failed load. It differs from the injected failure, so the loop below can
        // recognise it and stop.
        if (module == nullptr) return HRESULT(-1);
        const auto detect = reinterpret_cast<Detect>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "SerialKiv_DetectBoards")));
        // The store and the recorder are made anew in each cycle and destroyed when the lambda
        // returns, so their memory is gone before the process is measured.
        memstore::MemoryStore store;
        memstore::CallRecorder failing;
        store.SetHooks(&failing);
        const ObjectId parent = store.AddObject(kHostParentClass);
        failing.FailCall(memstore::StoreMethod::EnumObjects, 0, memstore::kInjectedFailure);
        std::uint8_t changed = 0;
        const HRESULT result = detect(store.Storage(), store.Object(parent), &changed);
        FreeLibrary(module);
        return result;
    };
    constexpr int kCycles = 10000;
    // The first cycle is a warm-up: whatever the runtime, the simulated driver or the test
    // allocates once and keeps is already there when the first measurement is taken.
    ASSERT_EQ(cycle(), memstore::kInjectedFailure);
    const ProcessUse first = MeasureProcess();
    int differing = 0;
    for (int i = 2; i <= kCycles; ++i) {
        const HRESULT result = cycle();
        // Every differing cycle is counted, but only the first is reported, so that a lasting
        // fault does not print thousands of messages.
        if (result != memstore::kInjectedFailure && differing++ == 0)
            ADD_FAILURE() << "cycle " << i << " answered " << std::hex << result;
        if (result == HRESULT(-1)) break;
    }
    const ProcessUse last = MeasureProcess();
    std::printf("after the first and the last of %d cycles: C runtime heap %ld and %ld blocks, %ld and %ld bytes; "
                "%d and %d handles; %d and %d thread-local slots in use\n",
                kCycles, first.heap.blocks, last.heap.blocks, first.heap.bytes, last.heap.bytes, first.handles,
                last.handles, first.tlsSlots, last.tlsSlots);
    EXPECT_EQ(differing, 0) << "cycles that answered otherwise";
    // Equality is asked for without tolerance. A single block left behind by each cycle would show
    // here as 9999 blocks.
    EXPECT_EQ(last.heap.blocks, first.heap.blocks);
    EXPECT_EQ(last.heap.bytes, first.heap.bytes);
    EXPECT_EQ(last.handles, first.handles);
    EXPECT_EQ(last.tlsSlots, first.tlsSlots);
}

// A store object whose every call fails, so that ApplyPortChanges fails in
// its first checked store call, IsType.
struct RefusingObject : IcwzObject {
    static constexpr HRESULT kRefused = status::Fail;
    // The count starts at one for the test's own reference. Release never deletes, because the
    // object lives on the test's stack, so the count can still be read after the calls.
    U32 references = 1;
    HRESULT SK_STDCALL QueryInterface(const ObjectId*, void**) override { return status::NoInterface; }
    U32 SK_STDCALL AddRef() override { return ++references; }
    U32 SK_STDCALL Release() override { return --references; }
    HRESULT SK_STDCALL GetID(ObjectId*) override { return kRefused; }
    HRESULT SK_STDCALL IsType(U32, const ObjectId*, U32*) override { return kRefused; }
    HRESULT SK_STDCALL SetI32(U32, I32) override { return kRefused; }
    HRESULT SK_STDCALL SetU32(U32, U32) override { return kRefused; }
    HRESULT SK_STDCALL SetString(U32, const WideChar*) override { return kRefused; }
    HRESULT SK_STDCALL SetReferenceArray(U32, U32, IcwzObject* const*) override { return kRefused; }
    HRESULT SK_STDCALL GetU32(U32, U32*) override { return kRefused; }
    HRESULT SK_STDCALL GetString(U32, WideChar**) override { return kRefused; }
    HRESULT SK_STDCALL GetReferenceArray(U32, U32, IcwzObject**, U32*) override { return kRefused; }
    HRESULT SK_STDCALL AddToReferenceArray(U32, IcwzObject*) override { return kRefused; }
    HRESULT SK_STDCALL RemoveFromReferenceArray(U32, IcwzObject*) override { return kRefused; }
    HRESULT SK_STDCALL GetReferenceArrayAsEnum(U32, U32, IcwzEnumID**) override { return kRefused; }
};

using MallocFunction = void*(__cdecl*)(size_t);
using FreeFunction = void(__cdecl*)(void*);
// Both must hold the runtime's functions before the module's imports are replaced, since the
// counting functions pass every call on through them.
MallocFunction runtimeMalloc = nullptr;
FreeFunction runtimeFree = nullptr;
int mallocs = 0;
int frees = 0;

// Only calls through the module's replaced import arrive here. What the test program allocates
// itself goes straight to the runtime and is not counted.
void* __cdecl CountedMalloc(size_t size) {
    ++mallocs;
    return runtimeMalloc(size);
}

void __cdecl CountedFree(void* block) {
    // Freeing null gives nothing back, so it is left out; otherwise the frees could outnumber the
    // allocations they belong to.
    if (block != nullptr) ++frees;
    runtimeFree(block);
}

TEST(ModuleCalls, AFailureAllocatesTheExceptionItThrowsAndGivesItBack) {
    LoadedModule module(DefaultModulePath());
    runtimeMalloc = reinterpret_cast<MallocFunction>(const_cast<void*>(ExportAddress("msvcrt.dll", "malloc")));
    runtimeFree = reinterpret_cast<FreeFunction>(const_cast<void*>(ExportAddress("msvcrt.dll", "free")));
    // Blocks that the module allocated before this point may still be freed afterwards, as the
    // counting functions hand on to the same runtime.
    ASSERT_TRUE(ReplaceImport(module.handle(), "msvcrt.dll", reinterpret_cast<const void*>(runtimeMalloc),
                              reinterpret_cast<const void*>(&CountedMalloc)));
    ASSERT_TRUE(ReplaceImport(module.handle(), "msvcrt.dll", reinterpret_cast<const void*>(runtimeFree),
                              reinterpret_cast<const void*>(&CountedFree)));

    void* created = nullptr;
    ASSERT_EQ(module.exports().createExpert(ExpertClassId, &created), status::Ok);
    auto* expert = static_cast<IcwzResourceExpert4*>(created);
    RefusingObject object;
    const ChangeRecord record{&object, 0, nullptr};
    const auto apply = [&] { return expert->ApplyPortChanges(0, 0, 0, 0, 1, &record); };

    // The counters are reset after the expert is created, so its allocation is not counted. The
    // first failure is only printed, since a thread's first exception may also allocate state that
    // stays.
    mallocs = frees = 0;
    ASSERT_EQ(apply(), RefusingObject::kRefused);
    std::printf("first failing call in the thread: %d allocations, %d frees\n", mallocs, frees);
    constexpr int kCalls = 100;
    // The heap is walked after the first failure, and again below before anything is printed, so
    // only the hundred calls lie between the two figures.
    const HeapUse heapBefore = RuntimeHeapUse();
    mallocs = frees = 0;
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(apply(), RefusingObject::kRefused);
    const HeapUse heapAfter = RuntimeHeapUse();
    std::printf("%d more failing calls: %d allocations, %d frees\n", kCalls, mallocs, frees);
    EXPECT_EQ(mallocs, kCalls) << "one exception allocated per failure";
    EXPECT_EQ(frees, kCalls) << "each exception freed before the call returns";
    EXPECT_EQ(heapAfter.blocks, heapBefore.blocks) << "C runtime heap blocks";
    EXPECT_EQ(object.references, 1u) << "the module's reference to the object given back";
    // Release runs code of the module, so it must come while `module` still keeps the library
    // loaded.
    expert->Release();
}

}  // namespace
