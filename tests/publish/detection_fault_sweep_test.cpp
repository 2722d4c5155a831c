// Fault sweeps over a full detection: for N = 1, 2, 3, ... the Nth store
// call, or the Nth driver request, fails, until a detection completes
// without reaching N. Every run must end with the failing status or the
// one that detection gives for that failure, and leave no reference, no
// text and no loaded driver library behind.
#include <cstdio>
#include <functional>

#include "publish/detection_fixture.h"

namespace {

using memstore::CallRecorder;
using memstore::FaultTiming;
using memstore::MemoryStore;
using memstore::StoreCall;
using memstore::StoreMethod;
using nlohmann::json;
using ::testing::IsEmpty;

constexpr HRESULT kInjected = static_cast<HRESULT>(0x80071234u);
constexpr U32 kGivingUp = 5000;  // far beyond any detection of these racks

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

// Sweeps the store calls of one detection; the number of positions tried.
U32 SweepStoreCalls(const Arrangement& arrange, const json& rack, FaultTiming timing) {
    for (U32 n = 1; n < kGivingUp; ++n) {
        SCOPED_TRACE("store call " + std::to_string(n));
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
            return n;
        }
        EXPECT_EQ(result, StatusForFailed(calls[n - 1])) << memstore::MethodName(calls[n - 1].method);
        EXPECT_EQ(calls.size(), n) << "the failed call ends the detection";
        if (::testing::Test::HasFailure()) return n;
    }
    ADD_FAILURE() << "the detection never completed";
    return kGivingUp;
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
            SCOPED_TRACE(std::string(sweep.name) + ", failing " + when);
            const U32 tried = SweepStoreCalls(sweep.arrange, sweep.rack, timing);
            std::printf("store call sweep (%s, failing %s): %u positions tried\n", sweep.name, when,
                        static_cast<unsigned>(tried));
        }
    }
}

TEST(DetectionFaultSweep, EveryDriverRequestThatFailsGivesADefaultOrEndsTheDetectionBeforeTheStore) {
    U32 n = 1;
    for (; n < kGivingUp; ++n) {
        SCOPED_TRACE("driver request " + std::to_string(n));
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
            break;
        }
        const simserial::LoggedRequest& failed = log[n - 1];
        ASSERT_FALSE(failed.succeeded);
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
        if (::testing::Test::HasFailure()) break;
    }
    std::printf("driver request sweep (first detection into an empty store): %u positions tried\n",
                static_cast<unsigned>(n));
}

}  // namespace
