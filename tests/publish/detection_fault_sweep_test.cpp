// Fault sweeps over a full detection: for N = 1, 2, 3, ... the Nth store
// call, or the Nth driver request, fails, until a detection completes
// without reaching N. Every run must end with the failing status or the
// one that detection gives for that failure, and leave no reference, no
// text and no loaded driver library behind; and the detection after it,
// with nothing failing, must bring the store back in line.
#include <functional>

#include "publish/detection_fixture.h"
#include "support/fault_sweep.h"
#include "support/store_mirror.h"

namespace {

using memstore::CallRecorder;
using memstore::FaultTiming;
using memstore::MemoryStore;
using memstore::StoreCall;
using memstore::StoreMethod;
using nlohmann::json;
using ::testing::IsEmpty;

constexpr HRESULT kInjected = memstore::kInjectedFailure;

HRESULT DetectInto(MemoryStore& store, const ObjectId& parent, std::uint8_t& changed) {
    return ModuleUnderTest().exports().detectBoards(store.Storage(), store.Object(parent), &changed);
}

// What one run left behind that it should not have.
void ExpectNothingLeftBehind(const MemoryStore& store, const CwzUtilsCounts& textsBefore) {
    EXPECT_THAT(store.UnbalancedReferences(), IsEmpty());
    const CwzUtilsCounts texts = AllocatorCounts();
    EXPECT_EQ(texts.live, textsBefore.live) << "texts handed out and never freed";
    EXPECT_EQ(texts.unknownFrees, textsBefore.unknownFrees) << "texts freed twice or never handed out";
    EXPECT_EQ(simserial::Loads().loads, 1u);
    EXPECT_EQ(simserial::Loads().unloads, 1u) << "the driver library stays loaded";
}

// The next detection, with nothing failing, leaves the store as a
// successful detection does. The module's copy linked into this program
// detects, so that the store can be held against the inventory it built.
void ExpectTheNextDetectionPutsItRight(MemoryStore& store, const ObjectId& parent, const json& rack) {
    store.SetHooks(nullptr);
    simserial::LoadRack(rack);
    std::uint8_t changed = 0;
    EXPECT_EQ(SerialKiv_DetectBoards(store.Storage(), store.Object(parent), &changed), status::Ok);
    EXPECT_THAT(DifferencesFromInventory(store, parent), IsEmpty());
    EXPECT_THAT(store.UnbalancedReferences(), IsEmpty());
}

// A store that fails a board object's creation after making it keeps an
// object that it told the module it did not make: the module gives the
// pointer back unread and cannot know of the object, which lacks an
// identity text and so fails every later detection in reconciliation. A
// fault of that store, as a walk that never ends is.
bool KeptAnObjectItDidNotHandOut(const StoreCall& failed, FaultTiming timing) {
    return timing == FaultTiming::AfterWork && failed.method == StoreMethod::CreateInstance &&
           SameObjectId(failed.classId, BoardClassId);
}

// Nothing follows the failed call but, when it hit a board object that this
// detection created before its identity text was in it, taking that object
// out of the store again.
void ExpectNothingAfter(const MemoryStore& store, const std::vector<StoreCall>& calls, U32 failed) {
    if (calls.size() == failed + 1 && calls[failed].method == StoreMethod::RemoveObject &&
        SameObjectId(store.ClassOf(calls[failed].other), BoardClassId))
        return;
    EXPECT_EQ(calls.size(), failed) << "the failed call ends the detection";
}

// A store as the sweep finds it before its detection; the host's parent.
using Arrangement = std::function<ObjectId(MemoryStore&)>;

ObjectId JustTheParent(MemoryStore& store) { return store.AddObject(kHostParentClass); }

// What an earlier detection of the realistic rack left, with one board
// since hung under another object.
ObjectId AnEarlierDetection(MemoryStore& store) {
    const ObjectId parent = store.AddObject(kHostParentClass);
    simserial::LoadRack(RealisticRack());
    std::uint8_t changed = 0;
    EXPECT_EQ(DetectInto(store, parent, changed), status::Ok);
    std::vector<ObjectId> boards;
    for (const ObjectId& id : store.ObjectIds()) {
        if (SameObjectId(store.ClassOf(id), BoardClassId)) boards.push_back(id);
    }
    const ObjectId elsewhere = store.AddObject(kHostParentClass);
    store.SetReferences(parent, RefChildren, {boards[0], boards[2]});
    store.SetReferences(boards[1], RefParents, {elsewhere});
    store.SetReferences(elsewhere, RefChildren, {boards[1]});
    return parent;
}

// Against the earlier detection: the quad board renamed (its object stale,
// a new one created), COM5 gone (a surplus port object), the octal board
// to be moved back under the parent, the dual board unchanged.
json ChangedRack() {
    json rack = RealisticRack();
    RackBoardAttributes(rack, 0)["KIV_Name"] = "Quad RS-422";
    rack["boards"][0]["ports"].erase(2);
    return rack;
}

// The status that detection gives when `failed` answers kInjected: the
// final link under the parent only makes board publication fail.
HRESULT StatusForFailed(const StoreCall& failed) {
    return failed.method == StoreMethod::AddToReferenceArray ? status::Fail : kInjected;
}

// One detection with store call `n` failing; whether the detection reached it.
bool DetectWithStoreCallFailing(U32 n, const Arrangement& arrange, const json& rack, FaultTiming timing) {
    MemoryStore store;
    const ObjectId parent = arrange(store);
    CallRecorder recorder;
    store.SetHooks(&recorder);
    recorder.FailOverallCall(n, kInjected, timing);
    simserial::LoadRack(rack);
    const CwzUtilsCounts textsBefore = AllocatorCounts();
    std::uint8_t changed = 0xAA;

    const HRESULT result = DetectInto(store, parent, changed);
    const std::vector<StoreCall> calls = recorder.StatusCalls();
    ExpectNothingLeftBehind(store, textsBefore);
    EXPECT_TRUE(changed == 0 || changed == 1);
    if (calls.size() < n) {
        EXPECT_EQ(result, status::Ok);
        return false;
    }
    EXPECT_EQ(result, StatusForFailed(calls[n - 1])) << memstore::MethodName(calls[n - 1].method);
    ExpectNothingAfter(store, calls, n);
    if (!KeptAnObjectItDidNotHandOut(calls[n - 1], timing)) ExpectTheNextDetectionPutsItRight(store, parent, rack);
    return true;
}

TEST(DetectionFaultSweep, EveryStoreCallThatFailsEndsTheDetectionCleanly) {
    struct Sweep {
        const char* name;
        Arrangement arrange;
        json rack;
    };
    const Sweep sweeps[] = {
        {"first detection into an empty store", JustTheParent, RealisticRack()},
        {"detection over an earlier one's objects", AnEarlierDetection, ChangedRack()},
    };
    for (const Sweep& sweep : sweeps) {
        for (const FaultTiming timing : {FaultTiming::InsteadOfWork, FaultTiming::AfterWork}) {
            const char* when = timing == FaultTiming::InsteadOfWork ? "instead of its work" : "after its work";
            SweepPositions(std::string("SerialKiv_DetectBoards, store calls (") + sweep.name + ", failing " + when + ")",
                           [&](U32 n) { return DetectWithStoreCallFailing(n, sweep.arrange, sweep.rack, timing); });
        }
    }
}

// One detection with driver request `n` failing; whether the detection reached it.
bool DetectWithDriverRequestFailing(U32 n) {
    json rack = RealisticRack();
    rack["driver"]["failRequests"] = {n};
    MemoryStore store;
    const ObjectId parent = JustTheParent(store);
    CallRecorder recorder;
    store.SetHooks(&recorder);
    simserial::LoadRack(rack);
    const CwzUtilsCounts textsBefore = AllocatorCounts();
    std::uint8_t changed = 0xAA;

    const HRESULT result = DetectInto(store, parent, changed);
    const std::vector<simserial::LoggedRequest> log = simserial::Log();
    ExpectNothingLeftBehind(store, textsBefore);
    if (log.size() < n) {
        EXPECT_EQ(result, status::Ok);
        return false;
    }
    const simserial::LoggedRequest& failed = log[n - 1];
    EXPECT_FALSE(failed.succeeded);
    // Without the port list or a port's board identifier there is no
    // inventory to publish; any other attribute takes its default.
    if (failed.code == 1 || failed.AttributeName() == "UniqueId") {
        EXPECT_EQ(result, status::Fail) << failed.AttributeName();
        EXPECT_EQ(log.size(), n) << "the walk stops at the failed request";
        EXPECT_THAT(recorder.Calls(), IsEmpty()) << "the store is untouched";
        EXPECT_EQ(changed, 0);
    } else {
        EXPECT_EQ(result, status::Ok) << failed.AttributeName();
        EXPECT_EQ(changed, 1);
    }
    ExpectTheNextDetectionPutsItRight(store, parent, RealisticRack());
    return true;
}

TEST(DetectionFaultSweep, EveryDriverRequestThatFailsGivesADefaultOrEndsTheDetectionBeforeTheStore) {
    SweepPositions("SerialKiv_DetectBoards, driver requests (first detection into an empty store)",
                   DetectWithDriverRequestFailing);
}

}  // namespace
