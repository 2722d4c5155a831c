// Fault sweeps over ApplyPortChanges: the Nth store call (failing instead
// of its work, or after it with its out arguments written) or the Nth
// driver request fails, for every N of a full call over three records. The
// call ends right there with the failing status (E_FAIL for the driver),
// sends nothing more, and leaves no reference, no text and no loaded driver
// library behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "call_recorder.h"
#include "expert/apply_fixture.h"
#include "memory_store.h"
#include "serialkiv/expert_interfaces.h"
#include "simserial_client.h"
#include "serialkiv/identifiers.h"
#include "support/fault_sweep.h"
#include "support/module_fixture.h"

namespace {

using memstore::CallRecorder;
using memstore::FaultTiming;
using memstore::MemoryStore;
using nlohmann::json;
using ::testing::IsEmpty;

constexpr HRESULT kInjected = memstore::kInjectedFailure;
constexpr PropertyId kFirstChanges[] = {PropRxFifo, PropFifoRxMin, PropTxFifo};
constexpr PropertyId kSecondChanges[] = {PropTransceiverMode, PropForceFifoEnable};

// COM1 and COM2 in the driver; in the store their port objects and, between
// them, a board object that the call passes over.
struct ApplyRun {
    MemoryStore store;
    CallRecorder recorder;
    std::vector<ChangeRecord> records;

    ApplyRun() {
        const ObjectId first = Port(u"COM1", 14);
        const ObjectId board = store.AddObject(BoardClassId);
        const ObjectId second = Port(u"COM2", 129);
        records = {{store.Object(first), 3, kFirstChanges},
                   {store.Object(board), 1, kFirstChanges},
                   {store.Object(second), 2, kSecondChanges}};
        store.SetHooks(&recorder);
    }
    ObjectId Port(const std::u16string& name, U32 value) {
        return AddPortObject(store, name, value, {PropRxFifo, PropTxFifo, PropTransceiverMode, PropForceFifoEnable});
    }

    // The call through a new expert, and what it must leave behind.
    HRESULT Apply(const json& rack) {
        simserial::LoadRack(rack);
        const CwzUtilsCounts textsBefore = AllocatorCounts();
        const HRESULT result = ApplyThroughNewExpert(records);
        EXPECT_THAT(store.UnbalancedReferences(), IsEmpty());
        const CwzUtilsCounts texts = AllocatorCounts();
        EXPECT_EQ(texts.live, textsBefore.live) << "texts handed out and never freed";
        EXPECT_EQ(texts.unknownFrees, textsBefore.unknownFrees) << "texts freed twice or never handed out";
        const simserial::LoadCounts loads = simserial::Loads();
        EXPECT_EQ(loads.loads, loads.unloads) << "the driver library stays loaded";
        return result;
    }
};

// The requests sent when the whole call gets through.
constexpr std::size_t kAllRequests = 4;

bool ApplyWithStoreCallFailing(unsigned n, FaultTiming timing) {
    ApplyRun run;
    run.recorder.FailOverallCall(n, kInjected, timing);
    const HRESULT result = run.Apply(TwoPortRack());
    const std::vector<memstore::StoreCall> calls = run.recorder.StatusCalls();
    if (calls.size() < n) {
        EXPECT_EQ(result, status::Ok);
        EXPECT_EQ(simserial::Log().size(), kAllRequests);
        return false;
    }
    EXPECT_EQ(result, kInjected) << memstore::MethodName(calls[n - 1].method);
    EXPECT_EQ(calls.size(), n) << "a store call after the failed one";
    // Each request follows the value read for it: none follows a failed read.
    std::size_t valuesRead = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) valuesRead += calls[i].method == memstore::StoreMethod::GetU32;
    EXPECT_EQ(simserial::Log().size(), valuesRead) << "requests beyond the values read";
    return true;
}

bool ApplyWithDriverRequestFailing(unsigned n) {
    ApplyRun run;
    const HRESULT result = run.Apply(TwoPortRack({{"failRequests", {n}}}));
    return ExpectEndedAtFailedRequest(result, simserial::Log().size(), n);
}

TEST(ApplyFaultSweep, EveryFailedStoreCallEndsTheCallWithItsStatusAndNothingLeftBehind) {
    for (const FaultTiming timing : {FaultTiming::InsteadOfWork, FaultTiming::AfterWork}) {
        const char* when = timing == FaultTiming::InsteadOfWork ? "instead of its work" : "after its work";
        const unsigned positions =
            SweepPositions(std::string("ApplyPortChanges, store calls (three records, failing ") + when + ")",
                           [&](unsigned n) { return ApplyWithStoreCallFailing(n, timing); });
        EXPECT_EQ(positions, 9u) << "IsType, GetString and a GetU32 per value, for two ports; IsType for the board";
    }
}

TEST(ApplyFaultSweep, EveryFailedDriverRequestEndsTheCallWithEFail) {
    const unsigned positions =
        SweepPositions("ApplyPortChanges, driver requests (three records)", ApplyWithDriverRequestFailing);
    EXPECT_EQ(positions, kAllRequests);
}

}  // namespace
