// The recorder: every call in order with its arguments, failures of chosen
// calls, and the odd answers that tests of the module ask for.
#include "serialkiv/identifiers.h"
#include "support/store_fixture.h"

namespace {

using memstore::FaultTiming;
using memstore::StoreCall;
using memstore::StoreMethod;
using ::testing::ElementsAre;

// The fixture's store holds one port and one board, made in that order. Port() and Board() look
// the object up anew and hand out a borrowed pointer, so a test calls Release only for a reference
// that it took or was given.
class CallRecorderTest : public StoreTest {
protected:
    ObjectId port = store.AddObject(PortClassId);
    ObjectId board = store.AddObject(BoardClassId);
    IcwzObject* Port() { return store.Object(port); }
    IcwzObject* Board() { return store.Object(board); }
};

TEST_F(CallRecorderTest, RecordsEveryCallInOrderWithItsArguments) {
    Port()->SetU32(PropRxFifo, 7);
    Port()->AddToReferenceArray(RefParents, Board());
    Port()->AddRef();
    Port()->Release();
    const std::vector<StoreCall>& calls = recorder.Calls();
    // Exactly four: adding the fixture's objects and looking them up through store.Object leaves
    // no entry. The assertion stops the test before a shorter list is indexed.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, StoreMethod::SetU32);
    EXPECT_EQ(calls[0].object, port);
    EXPECT_EQ(calls[0].property, PropRxFifo);
    EXPECT_EQ(calls[0].number, 7u);
    EXPECT_EQ(calls[1].method, StoreMethod::AddToReferenceArray);
    EXPECT_EQ(calls[1].other, board);
    EXPECT_EQ(calls[2].method, StoreMethod::AddRef);
    // For AddRef and Release the recorded number is the count after the call: from 0 up to 1, then
    // back to 0. The store's own hold on an object is not counted.
    EXPECT_EQ(calls[2].number, 1u);
    EXPECT_EQ(calls[3].method, StoreMethod::Release);
    EXPECT_EQ(calls[3].number, 0u);
}

TEST_F(CallRecorderTest, FailsTheChosenCallAndNoOther) {
    struct Case {
        const char* name;
        std::function<void(memstore::CallRecorder&)> rule;
        std::vector<HRESULT> expected;  // of SetU32, GetU32, SetU32, SetU32
    };
    const Case cases[] = {
        {"second SetU32", [](auto& r) { r.FailCall(StoreMethod::SetU32, 2, status::Fail); },
         {status::Ok, status::Ok, status::Fail, status::Ok}},
        {"second call of any method", [](auto& r) { r.FailOverallCall(2, status::InvalidArg); },
         {status::Ok, status::InvalidArg, status::Ok, status::Ok}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.SetValue(port, PropRxFifo, U32{1});
        // A rule counts calls from the moment it is set. The second case starts after four
        // recorded calls, yet its 2 means the GetU32 of its own round. A rule fires once, so the
        // third SetU32 of the first case succeeds again.
        c.rule(recorder);
        U32 value = 0;
        // Elements of a braced list are evaluated from left to right, so the four calls run in the
        // order in which the expected results are listed.
        const std::vector<HRESULT> results = {Port()->SetU32(PropRxFifo, 2), Port()->GetU32(PropRxFifo, &value),
                                              Port()->SetU32(PropRxFifo, 3), Port()->SetU32(PropRxFifo, 4)};
        EXPECT_EQ(results, c.expected);
    }
}

TEST_F(CallRecorderTest, AFailureInsteadOfTheWorkChangesNothingAndOneAfterItWritesFirst) {
    store.SetValue(port, PropRxFifo, U32{1});
    recorder.FailCall(StoreMethod::SetU32, 1, status::Fail);
    recorder.FailCall(StoreMethod::CreateInstance, 1, status::Fail, FaultTiming::AfterWork);
    EXPECT_EQ(Port()->SetU32(PropRxFifo, 9), status::Fail);
    EXPECT_EQ(store.Value(port, PropRxFifo), memstore::PropertyValue(U32{1}));
    IcwzObject* made = nullptr;
    EXPECT_EQ(store.Storage()->CreateInstance(PortClassId, 1, &made), status::Fail);
    // With AfterWork the object exists and is handed out although the status says failure: the
    // store holds the fixture's two objects and this one. The reference is real and has to be
    // released.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(store.ObjectIds().size(), 3u);
    made->Release();
}

TEST_F(CallRecorderTest, ReportsAReferenceCountOfItsChoice) {
    store.SetReferences(port, RefParents, {board});
    // The 2 picks the second GetReferenceArray call and the 5 is the count it reports. The first
    // call, which only asks for the size, still gets the true 1.
    recorder.ReportReferenceCount(2, 5);
    U32 count = 0;
    Port()->GetReferenceArray(RefParents, 0, nullptr, &count);
    EXPECT_EQ(count, 1u);
    IcwzObject* entry = nullptr;
    Port()->GetReferenceArray(RefParents, 1, &entry, &count);
    EXPECT_EQ(count, 5u) << "more than the room it was given";
    EXPECT_EQ(entry, Board());
    entry->Release();
}

TEST_F(CallRecorderTest, WalksThatNeverEndRepeatTheirLastItem) {
    recorder.NeverEndWalks(StoreMethod::NextID);
    recorder.NeverEndWalks(StoreMethod::NextObject);
    store.SetReferences(port, RefParents, {board});
    IcwzEnumID* ids = nullptr;
    ASSERT_EQ(Port()->GetReferenceArrayAsEnum(0, RefParents, &ids), status::Ok);
    IcwzUnknown* query = nullptr;
    IcwzEnumObject* objects = nullptr;
    store.Storage()->CreateObjectQuery(BoardClassId, 0, 0, &query);
    store.FastStorage()->EnumObjects(query, &objects);
    // Both walks hold just the board. The first round delivers it, and the next two repeat it
    // where a normal walk would end. Each repeat of the object carries a reference of its own,
    // hence the Release in every round.
    for (int round = 0; round < 3; ++round) {
        ObjectId id{};
        U32 fetched = 0;
        EXPECT_EQ(ids->Next(1, &id, &fetched), status::Ok);
        EXPECT_EQ(id, board);
        IcwzObject* object = nullptr;
        EXPECT_EQ(objects->Next(1, &object, &fetched), status::Ok);
        EXPECT_EQ(object, Board());
        EXPECT_EQ(fetched, 1u);
        object->Release();
    }
    ids->Release();
    objects->Release();
    query->Release();
}

}  // namespace
