// The relationship operations against the in-memory store: both sides kept
// in step, the rethrow choice, odd host counts, and a temporary array that
// cannot be had.
#include <functional>
#include <optional>

#include "store/object_relationships.h"
#include "support/store_fixture.h"

namespace {

using memstore::FaultTiming;
using memstore::StoreCall;
using memstore::StoreMethod;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With 4-byte pointers this many entries would need 17,179,869,180 bytes, and with 8-byte pointers
// twice that.
constexpr U32 kNoRoomForTheArray = 0xFFFFFFFFu;  // more than 32 bits of bytes on every build

// Supplies four unconnected objects and direct access to their parent and child arrays. Tests
// prepare links and read them back through the store itself, which adds nothing to the call
// summaries, so an exact list of summaries shows just what the operation under test did.
class RelationshipsTest : public StoreTest {
protected:
    ObjectId Add() { return store.AddObject(BoardClassId); }
    ObjectRef Ref(const ObjectId& id) { return ObjectRef(store.Object(id)); }

    // Writes both sides straight into the store instead of using LinkChild, so the other
    // operations are tested independently of it. New entries go at the end, which makes the order
    // of Link calls the order in which a collection returns them.
    void Link(const ObjectId& parent, const ObjectId& child) {
        std::vector<ObjectId> children = Children(parent);
        children.push_back(child);
        store.SetReferences(parent, RefChildren, children);
        std::vector<ObjectId> parents = Parents(child);
        parents.push_back(parent);
        store.SetReferences(child, RefParents, parents);
    }
    std::vector<ObjectId> Children(const ObjectId& id) const { return store.References(id, RefChildren); }
    std::vector<ObjectId> Parents(const ObjectId& id) const { return store.References(id, RefParents); }

    // A null entry becomes a zero-initialised id instead of being skipped, so positions and length
    // still match the list.
    static std::vector<ObjectId> Ids(const ObjectList& list) {
        std::vector<ObjectId> ids;
        for (const ObjectRef& entry : list) {
            ObjectId id{};
            if (entry) entry->GetID(&id);
            ids.push_back(id);
        }
        return ids;
    }

    // The status calls made on `array`, in order.
    std::vector<CallSummary> CallsOn(const std::vector<CallSummary>& calls, StoreMethod method) const {
        std::vector<CallSummary> matching;
        for (const CallSummary& call : calls) {
            if (call.method == method) matching.push_back(call);
        }
        return matching;
    }

    // These initialisers run after the StoreTest base is constructed, which they need because Add
    // uses its store.
    ObjectId object = Add();
    ObjectId a = Add();
    ObjectId b = Add();
    ObjectId c = Add();
};

// ---- CollectReferences ----

TEST_F(RelationshipsTest, CollectingAnEmptyArrayAsksOnceAndAppendsNothing) {
    ObjectList list;
    EXPECT_EQ(CollectReferences(Ref(object), RefChildren, list, Rethrow::Yes), status::Ok);
    EXPECT_THAT(list, IsEmpty());
    // A single call is enough because the first one only asks for the count. At zero there is
    // nothing to fetch, so the second call is left out.
    EXPECT_THAT(Summaries(), ElementsAre(CallSummary{StoreMethod::GetReferenceArray, object, RefChildren}));
}

TEST_F(RelationshipsTest, CollectingAppendsInOrderAndHoldsOneReferencePerObject) {
    Link(object, a);
    Link(object, b);
    ObjectList list;
    // An entry already in the list shows that collecting appends and does not replace: c has to
    // stay in front of a and b.
    list.emplace_back(store.Object(c));
    EXPECT_EQ(CollectReferences(Ref(object), RefChildren, list, Rethrow::No), status::Ok);
    EXPECT_THAT(Ids(list), ElementsAre(c, a, b));
    // One reference remains, the list's own. A higher count would mean that the temporary array's
    // reference was not handed over or given back.
    EXPECT_EQ(store.ReferenceCount(a), 1u);
    EXPECT_EQ(store.ReferenceCount(b), 1u);
    list.clear();
    EXPECT_EQ(store.ReferenceCount(a), 0u);
}

TEST_F(RelationshipsTest, CollectingAppendsOnlyWhatTheSecondCallWroteAndNeverMoreThanTheRoom) {
    struct Case {
        const char* name;
        U32 nthCall;
        U32 reported;
    };
    // The parent really has two children. In the first case the count call says 5, so there is
    // room for five, but the fetch writes two and only those may be appended. In the second the
    // room is for two and the fetch claims 9, so trusting that number would read past the array.
    const Case cases[] = {
        {"the array shrank between the two calls", 1, 5},
        {"the host reports more entries than it had room for", 2, 9},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ObjectId parent = Add();
        Link(parent, a);
        Link(parent, b);
        recorder.ReportReferenceCount(test.nthCall, test.reported);
        ObjectList list;
        EXPECT_EQ(CollectReferences(Ref(parent), RefChildren, list, Rethrow::Yes), status::Ok);
        EXPECT_THAT(Ids(list), ElementsAre(a, b));
    }
}

TEST_F(RelationshipsTest, CollectingAnEntryOfARemovedObjectAppendsAnEmptyEntry) {
    Link(object, a);
    Link(object, b);
    // The parent's array keeps its entry for the removed child, and the fetch then hands out null
    // at that position. The collector keeps it, so the list still has two entries with b second.
    ASSERT_EQ(store.FastStorage()->RemoveObject(store.Object(a)), status::Ok);
    ObjectList list;
    EXPECT_EQ(CollectReferences(Ref(object), RefChildren, list, Rethrow::Yes), status::Ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0]);
    EXPECT_EQ(list[1].Get(), store.Object(b));
}

// For the smaller count, 0x3FFFFFFF entries of 4 bytes come to 4,294,967,292 bytes, just within 32
// bits, while 8-byte entries need 8,589,934,584. The two counts thus reach both the size check and
// the failing allocation, and neither may end in an exception, even with Rethrow::Yes.
TEST_F(RelationshipsTest, CollectingWithoutItsTemporaryArrayReturnsOutOfMemoryWhateverRethrowSays) {
    Link(object, a);
    // Natively the second count is refused for its size; on 32-bit Windows
    // it fits 32 bits of bytes and the allocation itself fails.
    for (const U32 reported : {kNoRoomForTheArray, 0x3FFFFFFFu}) {
        for (const Rethrow rethrow : {Rethrow::Yes, Rethrow::No}) {
            SCOPED_TRACE(reported);
            recorder.ClearCalls();
            recorder.ReportReferenceCount(1, reported);
            ObjectList list;
            list.emplace_back(store.Object(c));
            EXPECT_EQ(CollectReferences(Ref(object), RefChildren, list, rethrow), status::OutOfMemory);
            EXPECT_THAT(Ids(list), ElementsAre(c)) << "the list is unchanged";
            // Only the count was asked for. The fetch must not be sent without an array to receive
            // it.
            EXPECT_EQ(CallsOn(Summaries(), StoreMethod::GetReferenceArray).size(), 1u);
        }
    }
}

TEST_F(RelationshipsTest, CollectingPassesOnOrReturnsAFailedCallAndGivesBackWhatWasFetched) {
    Link(object, a);
    Link(object, b);
    for (const U32 nthCall : {1u, 2u}) {
        for (const Rethrow rethrow : {Rethrow::Yes, Rethrow::No}) {
            SCOPED_TRACE(::testing::Message() << "call " << nthCall << (rethrow == Rethrow::Yes ? ", rethrow" : ""));
            // Call 1 asks for the count and call 2 fetches. With AfterWork the store does its work
            // before the failure is reported, so a failed fetch has already written referenced
            // pointers, which the collector must release although it appends none of them.
            recorder.FailCall(StoreMethod::GetReferenceArray, nthCall, status::InvalidArg, FaultTiming::AfterWork);
            ObjectList list;
            if (rethrow == Rethrow::Yes) {
                EXPECT_THROW(CollectReferences(Ref(object), RefChildren, list, rethrow), CcwzException);
            } else {
                EXPECT_EQ(CollectReferences(Ref(object), RefChildren, list, rethrow), status::InvalidArg);
            }
            EXPECT_THAT(list, IsEmpty());
            EXPECT_EQ(store.ReferenceCount(a), 0u);
            // The temporary ObjectRef passed to the call also has to be gone, whether the call
            // returned or threw.
            EXPECT_EQ(store.ReferenceCount(object), 0u);
        }
    }
}

// ---- LinkChild ----

TEST_F(RelationshipsTest, LinkingAddsBothSidesAndAddsThemAgainForALinkedPair) {
    // LinkChild does not look for an existing link first: the repeated call sends both additions
    // again. The arrays still end with one entry because the store's add leaves an id that is
    // already listed as it is.
    EXPECT_EQ(LinkChild(Ref(object), Ref(a), Rethrow::Yes), status::Ok);
    EXPECT_EQ(LinkChild(Ref(object), Ref(a), Rethrow::Yes), status::Ok);
    const CallSummary parentSide{StoreMethod::AddToReferenceArray, object, RefChildren};
    const CallSummary childSide{StoreMethod::AddToReferenceArray, a, RefParents};
    EXPECT_THAT(Summaries(), ElementsAre(parentSide, childSide, parentSide, childSide));
    EXPECT_THAT(Children(object), ElementsAre(a));
    EXPECT_THAT(Parents(a), ElementsAre(object));
}

TEST_F(RelationshipsTest, ALinkWhoseSecondStepFailsLeavesTheFirstDone) {
    // The second addition is the child's side. The parent's side is not rolled back, so the pair
    // stays linked in one direction only, and a caller that gets a failure must allow for that.
    recorder.FailCall(StoreMethod::AddToReferenceArray, 2, status::Fail);
    EXPECT_EQ(LinkChild(Ref(object), Ref(a), Rethrow::No), status::Fail);
    EXPECT_THAT(Children(object), ElementsAre(a));
    EXPECT_THAT(Parents(a), IsEmpty());

    // The position counts from this request, not from the start of the test: 1 is the next
    // LinkChild's parent side, although two additions have been made already.
    recorder.FailCall(StoreMethod::AddToReferenceArray, 1, status::InvalidArg);
    try {
        LinkChild(Ref(b), Ref(c), Rethrow::Yes);
        ADD_FAILURE() << "no exception";
    } catch (const CcwzException& failure) {
        EXPECT_EQ(failure.status, status::InvalidArg);
    }
}

// ---- UnlinkAll ----

TEST_F(RelationshipsTest, UnlinkingTakesTheObjectOutOfEveryParentAndChild) {
    // The sibling shows that only the object's own entry leaves a's child array, not the whole
    // array.
    const ObjectId sibling = Add();
    Link(a, object);
    Link(a, sibling);
    Link(b, object);
    Link(object, c);
    const ObjectId child2 = Add();
    Link(object, child2);

    EXPECT_EQ(UnlinkAll(Ref(object), Rethrow::Yes), status::Ok);
    EXPECT_THAT(Children(a), ElementsAre(sibling));
    EXPECT_THAT(Children(b), IsEmpty());
    EXPECT_THAT(Parents(c), IsEmpty());
    EXPECT_THAT(Parents(child2), IsEmpty());
    EXPECT_THAT(Parents(object), IsEmpty());
    EXPECT_THAT(Children(object), IsEmpty());
    // The parents are finished before the children are begun. In each half, one call asks for the
    // count, one fetches, the neighbours drop the object, and only then is the object's own array
    // emptied. Emptying it earlier would lose the record of which neighbours still need the
    // removal if one fails.
    EXPECT_THAT(Summaries(), ElementsAre(CallSummary{StoreMethod::GetReferenceArray, object, RefParents},
                                         CallSummary{StoreMethod::GetReferenceArray, object, RefParents},
                                         CallSummary{StoreMethod::RemoveFromReferenceArray, a, RefChildren},
                                         CallSummary{StoreMethod::RemoveFromReferenceArray, b, RefChildren},
                                         CallSummary{StoreMethod::SetReferenceArray, object, RefParents},
                                         CallSummary{StoreMethod::GetReferenceArray, object, RefChildren},
                                         CallSummary{StoreMethod::GetReferenceArray, object, RefChildren},
                                         CallSummary{StoreMethod::RemoveFromReferenceArray, c, RefParents},
                                         CallSummary{StoreMethod::RemoveFromReferenceArray, child2, RefParents},
                                         CallSummary{StoreMethod::SetReferenceArray, object, RefChildren}));
}

TEST_F(RelationshipsTest, UnlinkingALooseObjectStillEmptiesBothArrays) {
    EXPECT_EQ(UnlinkAll(Ref(object), Rethrow::Yes), status::Ok);
    // With a count of zero the fetch and the removals drop out, but the object's own array is
    // still set in both halves.
    EXPECT_THAT(Summaries(), ElementsAre(CallSummary{StoreMethod::GetReferenceArray, object, RefParents},
                                         CallSummary{StoreMethod::SetReferenceArray, object, RefParents},
                                         CallSummary{StoreMethod::GetReferenceArray, object, RefChildren},
                                         CallSummary{StoreMethod::SetReferenceArray, object, RefChildren}));
}

TEST_F(RelationshipsTest, UnlinkingStopsAtAFailureAndKeepsTheWorkDoneSoFar) {
    Link(a, object);
    Link(b, object);
    // The removal from a succeeds and the one from b fails. The object's own parent array has not
    // been emptied yet, so it still lists both, although a no longer lists the object.
    recorder.FailCall(StoreMethod::RemoveFromReferenceArray, 2, status::InvalidArg);
    EXPECT_EQ(UnlinkAll(Ref(object), Rethrow::No), status::InvalidArg);
    EXPECT_THAT(Children(a), IsEmpty());
    EXPECT_THAT(Children(b), ElementsAre(object));
    EXPECT_THAT(Parents(object), ElementsAre(a, b));

    // A repeated run starts from that remaining array and tries a again, so its first removal is
    // the one that fails here.
    recorder.FailCall(StoreMethod::RemoveFromReferenceArray, 1, status::InvalidArg);
    EXPECT_THROW(UnlinkAll(Ref(object), Rethrow::Yes), CcwzException);
}

TEST_F(RelationshipsTest, UnlinkingStopsWithOutOfMemoryWhenACollectionHasNoArray) {
    Link(a, object);
    Link(object, b);
    struct Case {
        const char* name;
        U32 nthGetReferenceArray;
        std::vector<ObjectId> childrenOfA;
        std::vector<ObjectId> parentsOfObject;
    };
    // Collecting the parents takes calls 1 and 2, count and fetch, as there is one parent, so call
    // 3 is the count for the children. The first case stops before any change, which leaves the
    // links in place for the second. That one completes the parent half and stops before the child
    // half.
    const Case cases[] = {
        {"collecting the parents", 1, {object}, {a}},
        {"collecting the children", 3, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        recorder.ReportReferenceCount(test.nthGetReferenceArray, kNoRoomForTheArray);
        EXPECT_EQ(UnlinkAll(Ref(object), Rethrow::Yes), status::OutOfMemory);
        EXPECT_EQ(Children(a), test.childrenOfA);
        EXPECT_EQ(Parents(object), test.parentsOfObject);
        EXPECT_THAT(Parents(b), ElementsAre(object)) << "the children keep listing the object";
        EXPECT_THAT(Children(object), ElementsAre(b));
    }
}

// ---- Null entries ----

// A host's array hands out a null entry for an object that is gone from
// the store: unlinking and moving pass over it and go on with the rest.
TEST_F(RelationshipsTest, AnEntryOfARemovedObjectIsPassedOver) {
    struct Case {
        const char* name;
        // Giving both operations the same signature lets one set of checks cover them. Moving also
        // needs a destination, which its lambda captures.
        std::function<HRESULT(const ObjectId& linked)> operation;
    };
    const ObjectId parent = Add();
    const Case cases[] = {
        {"unlinking", [&](const ObjectId& linked) { return UnlinkAll(Ref(linked), Rethrow::Yes); }},
        {"moving", [&](const ObjectId& linked) { return MoveUnderParent(Ref(parent), Ref(linked)); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ObjectId linked = Add();
        const ObjectId gone = Add();
        const ObjectId kept = Add();
        // The parent to be removed is linked first, so the null entry comes before the live one.
        // An operation that stopped at the null would leave kept still listing the object.
        Link(gone, linked);
        Link(kept, linked);
        ASSERT_EQ(store.FastStorage()->RemoveObject(store.Object(gone)), status::Ok);
        EXPECT_EQ(test.operation(linked), status::Ok);
        EXPECT_THAT(Children(kept), IsEmpty()) << "the parent after the null entry lets go too";
    }
}

// ---- MoveUnderParent ----

TEST_F(RelationshipsTest, MovingUnderAParentItHasAlreadyChangesNothing) {
    Link(a, object);
    Link(b, object);
    Link(c, object);
    // The wanted parent is the middle one of three, so the search has to go past the first entry.
    // Finding it ends the move with status::False, and the other two parents stay: the object is
    // not made an only child of b.
    EXPECT_EQ(MoveUnderParent(Ref(b), Ref(object)), status::False);
    EXPECT_THAT(Parents(object), ElementsAre(a, b, c));
    // Only the calls that search the parents are allowed here. An add, remove or set would fail
    // the test even if the arrays ended up unchanged.
    for (const CallSummary& call : Summaries()) {
        EXPECT_TRUE(call.method == StoreMethod::GetReferenceArrayAsEnum || call.method == StoreMethod::GetID ||
                    call.method == StoreMethod::NextID)
            << "changed something: " << memstore::MethodName(call.method);
    }
}

TEST_F(RelationshipsTest, MovingTakesTheObjectOutOfEveryOtherParentAndLeavesItsChildren) {
    struct Case {
        const char* name;
        std::vector<ObjectId> formerParents;
    };
    const std::vector<Case> cases = {{"no parents", {}}, {"two other parents", {a, b}}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ObjectId moved = Add();
        const ObjectId parent = Add();
        // The child must survive the move, which tells MoveUnderParent apart from an UnlinkAll
        // followed by a link: that would empty the object's child array too.
        Link(moved, c);
        for (const ObjectId& former : test.formerParents) Link(former, moved);
        EXPECT_EQ(MoveUnderParent(Ref(parent), Ref(moved)), status::Ok);
        EXPECT_THAT(Parents(moved), ElementsAre(parent));
        EXPECT_THAT(Children(parent), ElementsAre(moved));
        for (const ObjectId& former : test.formerParents) EXPECT_THAT(Children(former), IsEmpty());
        EXPECT_THAT(Children(moved), ElementsAre(c));
    }
}

TEST_F(RelationshipsTest, MovingComparesParentsByAllSixteenBytes) {
    ObjectId nearlyA = a;
    // Flips the lowest bit of the last byte of the id. A comparison of only the first 15 bytes
    // would take this parent for a, return status::False and leave the object where it was.
    nearlyA.Data4[7] ^= 1;
    ASSERT_TRUE(store.AddObjectWithId(nearlyA, BoardClassId));
    Link(nearlyA, object);
    EXPECT_EQ(MoveUnderParent(Ref(a), Ref(object)), status::Ok);
    EXPECT_THAT(Parents(object), ElementsAre(a));
}

TEST_F(RelationshipsTest, MovingWithoutAnEnumeratorCollectsAndMoves) {
    Link(b, object);
    // Makes the call succeed without an enumerator. The one the store has written is released
    // before its pointer is cleared, or its reference would be lost. The move then cannot search
    // for the parent and goes straight on to collecting and unlinking.
    recorder.RewriteCall(StoreMethod::GetReferenceArrayAsEnum, 1, [](StoreCall& call, HRESULT result) {
        auto** written = static_cast<IcwzUnknown**>(call.out);
        (*written)->Release();
        *written = nullptr;
        return result;
    });
    EXPECT_EQ(MoveUnderParent(Ref(a), Ref(object)), status::Ok);
    EXPECT_THAT(Parents(object), ElementsAre(a));
    EXPECT_THAT(Children(b), IsEmpty());
}

TEST_F(RelationshipsTest, MovingReportsAFailedFinalLink) {
    Link(b, object);
    // The second addition is the child's side of the new link. By then b has let go and a already
    // lists the object, so the failure leaves it without a parent of its own. It comes back as a
    // status, unlike failures in the earlier steps, which are thrown.
    recorder.FailCall(StoreMethod::AddToReferenceArray, 2, status::InvalidArg);
    EXPECT_EQ(MoveUnderParent(Ref(a), Ref(object)), status::InvalidArg);
    EXPECT_THAT(Children(a), ElementsAre(object));
    EXPECT_THAT(Parents(object), IsEmpty());
}

TEST_F(RelationshipsTest, MovingStopsWithOutOfMemoryWhenTheParentsCannotBeCollected) {
    Link(b, object);
    // The search uses the enumerator, not GetReferenceArray, so call 1 is the count taken when the
    // parents are collected. Nothing has been removed at that point, so the old link stays whole
    // on both sides.
    recorder.ReportReferenceCount(1, kNoRoomForTheArray);
    EXPECT_EQ(MoveUnderParent(Ref(a), Ref(object)), status::OutOfMemory);
    EXPECT_THAT(Parents(object), ElementsAre(b));
    EXPECT_THAT(Children(b), ElementsAre(object));
    EXPECT_THAT(Children(a), IsEmpty());
}

TEST_F(RelationshipsTest, MovingPassesOnEveryFailedCallBeforeTheLink) {
    Link(b, object);
    // The order matters because the rounds share one link. The first four methods only read, so
    // each following round still finds b as the parent. The removal does its work before reporting
    // failure and takes the object out of b's children, so it comes last. AddToReferenceArray is
    // not listed, since its failure is returned and not thrown.
    for (const StoreMethod method : {StoreMethod::GetReferenceArrayAsEnum, StoreMethod::GetID, StoreMethod::NextID,
                                     StoreMethod::GetReferenceArray, StoreMethod::RemoveFromReferenceArray}) {
        SCOPED_TRACE(memstore::MethodName(method));
        recorder.FailCall(method, 1, status::InvalidArg, FaultTiming::AfterWork);
        try {
            MoveUnderParent(Ref(a), Ref(object));
            ADD_FAILURE() << "no exception";
        } catch (const CcwzException& failure) {
            EXPECT_EQ(failure.status, status::InvalidArg);
        }
    }
}

}  // namespace
