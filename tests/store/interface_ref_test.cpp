// InterfaceRef: taking, copying, assigning, resetting and out-argument use
// keep every count balanced, and an empty holder calls nothing.
#include <stdexcept>
#include <utility>

#include "serialkiv/identifiers.h"
#include "serialkiv/interface_ref.h"
#include "support/store_fixture.h"

namespace {

using memstore::StoreMethod;
using ObjectHolder = InterfaceRef<IcwzObject>;

// Gives the tests two objects in the in-memory store and raw pointers to them, without taking
// references itself. A test wraps those pointers in holders, then checks the store's reference
// count for the outcome, or the recorder's calls where the order matters. Both counts start at
// zero, so an expected value is the number of holders alive at that point.
class InterfaceRefTest : public StoreTest {
protected:
    ObjectId first = store.AddObject(PortClassId);
    ObjectId second = store.AddObject(PortClassId);
    IcwzObject* First() { return store.Object(first); }
    IcwzObject* Second() { return store.Object(second); }
    U32 Count(const ObjectId& id) const { return store.ReferenceCount(id); }

    // AddRef and Release as recorded: method, object, count afterwards.
    struct CountCall {
        StoreMethod method;
        ObjectId object;
        U32 countAfter;
        bool operator==(const CountCall&) const = default;
    };
    // Keeps recorded calls of any method, not just AddRef and Release. An exact match against the
    // result therefore also fails when a holder makes an unrelated call.
    std::vector<CountCall> CountCalls() const {
        std::vector<CountCall> calls;
        for (const memstore::StoreCall& call : recorder.Calls()) calls.push_back({call.method, call.object, call.number});
        return calls;
    }
};

TEST_F(InterfaceRefTest, TakingAddsAReferenceThatLeavingTheScopeGivesBack) {
    {
        ObjectHolder held(First());
        EXPECT_EQ(Count(first), 1u);
        EXPECT_EQ(held.Get(), First());
    }
    EXPECT_EQ(Count(first), 0u);
}

TEST_F(InterfaceRefTest, EmptyHoldersCallNothing) {
    {
        // The inner block makes the three destructors run before the calls are checked, so they
        // are covered too.
        ObjectHolder empty;
        ObjectHolder copy(empty);
        ObjectHolder fromNull(nullptr);
        copy = empty;
        copy = nullptr;
        empty.Reset();
        EXPECT_FALSE(empty);
        EXPECT_FALSE(copy);
    }
    EXPECT_THAT(recorder.Calls(), ::testing::IsEmpty());
}

TEST_F(InterfaceRefTest, CopiesHoldAReferenceEachAndGiveBothBack) {
    {
        ObjectHolder held(First());
        ObjectHolder copy(held);
        ObjectHolder assigned;
        assigned = held;
        EXPECT_EQ(Count(first), 3u);
    }
    EXPECT_EQ(Count(first), 0u);
}

TEST_F(InterfaceRefTest, AssigningAddsTheNewPointerBeforeReleasingTheOld) {
    ObjectHolder held(First());
    // Drops the AddRef made by constructing the holder, leaving only the assignment's calls to
    // compare.
    recorder.ClearCalls();
    held = Second();
    // Adding first matters when old and new are the same object: releasing first could take its
    // count from 1 to 0 and end it before it is taken again.
    EXPECT_THAT(CountCalls(), ::testing::ElementsAre(CountCall{StoreMethod::AddRef, second, 1},
                                                     CountCall{StoreMethod::Release, first, 0}));
    EXPECT_EQ(held.Get(), Second());
}

TEST_F(InterfaceRefTest, AssigningTheHeldPointerNeverLetsItsCountDrop) {
    ObjectHolder held(First());
    // The alias turns the second assignment below into a self-assignment of the holder, while the
    // first passes the same raw pointer.
    ObjectHolder& alias = held;
    recorder.ClearCalls();
    held = First();
    held = alias;
    EXPECT_EQ(Count(first), 1u);
    for (const CountCall& call : CountCalls()) EXPECT_GE(call.countAfter, 1u) << "the count reached zero on the way";
}

TEST_F(InterfaceRefTest, ResetReleasesOnceAndLeavesTheHolderEmpty) {
    ObjectHolder held(First());
    held.Reset();
    // The second call meets an empty holder and must not release again.
    held.Reset();
    EXPECT_FALSE(held);
    EXPECT_EQ(Count(first), 0u);
}

TEST_F(InterfaceRefTest, MovingHandsTheReferenceOverWithoutCalls) {
    ObjectHolder held(First());
    recorder.ClearCalls();
    ObjectHolder moved(std::move(held));
    ObjectHolder target(Second());
    recorder.ClearCalls();
    target = std::move(moved);
    // The one call gives up the target's former object. The first object changes hands without an
    // AddRef or Release.
    EXPECT_THAT(CountCalls(), ::testing::ElementsAre(CountCall{StoreMethod::Release, second, 0}));
    EXPECT_EQ(target.Get(), First());
    EXPECT_EQ(Count(first), 1u);
}

TEST_F(InterfaceRefTest, OutSlotEmptiesTheHolderAndOwnsWhatTheHostWrote) {
    ObjectHolder held(First());
    IcwzObject** slot = held.OutSlot();
    EXPECT_EQ(Count(first), 0u) << "emptied before the slot is handed out";
    EXPECT_EQ(*slot, nullptr);
    recorder.ClearCalls();
    ASSERT_EQ(store.Storage()->CreateInstance(PortClassId, 1, slot), status::Ok);
    // Relies on the store listing its newest object last.
    const ObjectId created = store.ObjectIds().back();
    EXPECT_EQ(Count(created), 1u) << "the host's reference, no further AddRef";
    held.Reset();
    EXPECT_EQ(Count(created), 0u);
}

TEST_F(InterfaceRefTest, AttachAdoptsAReferenceAndDetachHandsItBackWithoutCalls) {
    First()->AddRef();
    ObjectHolder held(Second());
    recorder.ClearCalls();
    held.Attach(First());
    EXPECT_THAT(CountCalls(), ::testing::ElementsAre(CountCall{StoreMethod::Release, second, 0}))
        << "only what it held before is released";
    EXPECT_EQ(Count(first), 1u);
    recorder.ClearCalls();
    IcwzObject* detached = held.Detach();
    EXPECT_EQ(detached, First());
    EXPECT_FALSE(held);
    EXPECT_THAT(recorder.Calls(), ::testing::IsEmpty());
    EXPECT_EQ(Count(first), 1u) << "the caller's to release";
    detached->Release();
}

// Asks `from` for interface I: the status, and whether `into` holds an answer.
template <class I>
HRESULT AskFor(const InterfaceRef<IcwzStorage>& from, bool& handedOut) {
    InterfaceRef<I> into;
    const HRESULT hr = from.As(into);
    handedOut = static_cast<bool>(into);
    return hr;
}

TEST_F(InterfaceRefTest, AsAsksForTheInterfaceItsTypeNamesAndOwnsTheAnswer) {
    InterfaceRef<IcwzStorage> storage(store.Storage());
    const InterfaceRef<IcwzStorage> empty;
    struct Case {
        const char* name;
        const InterfaceRef<IcwzStorage>& from;
        HRESULT (*ask)(const InterfaceRef<IcwzStorage>&, bool& handedOut);
        HRESULT status;
        bool handedOut;
    };
    const Case cases[] = {
        {"an interface it has", storage, &AskFor<IcwzFastStorage>, status::Ok, true},
        {"one it has not", storage, &AskFor<IcwzResourceExpert4>, status::NoInterface, false},
        {"from an empty holder", empty, &AskFor<IcwzFastStorage>, status::Pointer, false},
    };
    for (const Case& c : cases) {
        bool handedOut = false;
        EXPECT_EQ(c.ask(c.from, handedOut), c.status) << c.name;
        EXPECT_EQ(handedOut, c.handedOut) << c.name;
    }
    storage.Reset();
    EXPECT_THAT(store.UnbalancedReferences(), ::testing::IsEmpty()) << "every answer given back";
}

TEST_F(InterfaceRefTest, UnwindingReleasesEveryHolder) {
    try {
        ObjectHolder held(First());
        ObjectHolder copy(held);
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
        // Both holders are destroyed before the handler's body runs, so the count has already gone
        // from 2 to 0.
        EXPECT_EQ(Count(first), 0u);
    }
}

}  // namespace
