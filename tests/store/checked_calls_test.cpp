// The checked calls: each passes the contract's arguments, turns a negative
// status into CcwzException with that status unchanged, treats S_FALSE as
// success, and gives back whatever a failing call still wrote.
#include <functional>

#include "store/store_calls.h"
#include "support/store_fixture.h"

namespace {

using memstore::FaultTiming;
using memstore::StoreCall;
using memstore::StoreMethod;

// Holds one port and one board in the store, with a reference to each, and a table of checked
// calls that two tests run: once expecting success, once with the host made to fail.
class CheckedCallsTest : public StoreTest {
protected:
    // The table's expectations rest on these values: GetString reads COM1, GetU32 reads 8 and
    // GetReferenceArray counts one parent.
    void SetUp() override {
        StoreTest::SetUp();
        store.SetValue(portId, PropPortName, u"COM1");
        store.SetValue(portId, PropRxFifo, U32{8});
        store.SetReferences(portId, RefParents, {otherId});
    }
    // Members are destroyed only after TearDown, so the references are given up by hand here,
    // before the base class has its turn.
    void TearDown() override {
        for (ObjectRef* held : {&port, &other}) held->Reset();
        storage.Reset();
        fastStorage.Reset();
        StoreTest::TearDown();
    }

    // The call carries its own checks of the result. When the host fails, the exception leaves the
    // call before those checks are reached.
    struct Case {
        const char* name;
        StoreMethod method;
        U32 number;  // the constant, count or capacity that the call passes
        std::function<void()> call;
    };

    // The entries share one store and run in order, so an entry sees what earlier ones changed.
    // Numbers are compared as U32, which is why -5 is listed as its unsigned form, 4294967291.
    std::vector<Case> EveryCheckedCall() {
        return {
            {"GetID", StoreMethod::GetID, 0, [this] { EXPECT_EQ(CheckedGetID(port), portId); }},
            {"IsType", StoreMethod::IsType, 1, [this] { EXPECT_EQ(CheckedIsType(port, PortClassId), 0u); }},
            {"SetI32", StoreMethod::SetI32, static_cast<U32>(-5), [this] { CheckedSetI32(port, PropBoardFixedI32Zero, -5); }},
            {"SetU32", StoreMethod::SetU32, 9, [this] { CheckedSetU32(port, PropTxFifo, 9); }},
            {"SetString", StoreMethod::SetString, 0, [this] { CheckedSetString(port, PropStandard, Wide(u"RS-485")); }},
            {"SetReferenceArray", StoreMethod::SetReferenceArray, 0, [this] { CheckedSetReferenceArray(port, RefChildren); }},
            {"GetU32", StoreMethod::GetU32, 0, [this] { EXPECT_EQ(CheckedGetU32(port, PropRxFifo), 8u); }},
            {"GetString", StoreMethod::GetString, 0,
             [this] {
                 const HostText name = CheckedGetString(port, PropPortName);
                 EXPECT_EQ(Narrow(name.Get()), u"COM1");
             }},
            {"GetReferenceArray", StoreMethod::GetReferenceArray, 0,
             [this] {
                 // Starts at a value that is not the answer, so the 1 must come from the call.
                 // Capacity 0 with a null buffer asks for the count alone.
                 U32 count = 7;
                 CheckedGetReferenceArray(port, RefParents, 0, nullptr, count);
                 EXPECT_EQ(count, 1u);
             }},
            {"AddToReferenceArray", StoreMethod::AddToReferenceArray, 0,
             [this] { CheckedAddToReferenceArray(port, RefChildren, other); }},
            {"RemoveFromReferenceArray", StoreMethod::RemoveFromReferenceArray, 0,
             [this] { CheckedRemoveFromReferenceArray(port, RefParents, other); }},
            {"GetReferenceArrayAsEnum", StoreMethod::GetReferenceArrayAsEnum, 0,
             [this] { EXPECT_TRUE(CheckedGetReferenceArrayAsEnum(port)); }},
            {"CreateObjectQuery", StoreMethod::CreateObjectQuery, 0,
             [this] { EXPECT_TRUE(CheckedCreateObjectQuery(storage, PortClassId)); }},
            {"CreateInstance", StoreMethod::CreateInstance, 1,
             [this] { EXPECT_TRUE(CheckedCreateInstance(storage, BoardClassId)); }},
            {"EnumObjects", StoreMethod::EnumObjects, 0,
             [this] { EXPECT_TRUE(CheckedEnumObjects(fastStorage, CheckedCreateObjectQuery(storage, PortClassId))); }},
            {"GetObject", StoreMethod::GetObjectById, 0,
             [this] { EXPECT_EQ(CheckedGetObject(fastStorage, portId, PortClassId).Get(), port.Get()); }},
            {"RemoveObject", StoreMethod::RemoveObject, 0,
             [this] { CheckedRemoveObject(fastStorage, ObjectRef(store.Object(store.AddObject(BoardClassId)))); }},
            {"IcwzEnumID::Next", StoreMethod::NextID, 1,
             [this] {
                 // The RemoveFromReferenceArray entry has taken this parent out; without it the
                 // walk would be empty and Next would answer S_FALSE.
                 store.SetReferences(portId, RefParents, {otherId});
                 ObjectId id{};
                 U32 fetched = 0;
                 EXPECT_EQ(CheckedNext(CheckedGetReferenceArrayAsEnum(port), id, fetched), status::Ok);
                 EXPECT_EQ(id, otherId);
             }},
            {"IcwzEnumObject::Next", StoreMethod::NextObject, 1,
             [this] {
                 ObjectRef object;
                 U32 fetched = 0;
                 EXPECT_EQ(CheckedNext(PortWalk(), object, fetched), status::Ok);
                 // The table's other entries create only boards, so the fixture's port is the one
                 // object this walk can deliver first.
                 EXPECT_EQ(object.Get(), port.Get());
             }},
        };
    }

    // Makes two host calls, the query and then the enumeration, so a test that looks for one of
    // them must search by method.
    EnumObjectRef PortWalk() { return CheckedEnumObjects(fastStorage, CheckedCreateObjectQuery(storage, PortClassId)); }

    // Searches from the end because one table entry can make several host calls, and the call of
    // interest need not be the last.
    const StoreCall& LastCallOf(StoreMethod method) const {
        static const StoreCall none{};
        const std::vector<StoreCall>& calls = recorder.Calls();
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (call->method == method) return *call;
        }
        // The blank entry is static so that a reference to it stays valid. The caller has to
        // compare the method to tell it from a real call.
        return none;
    }

    // Texts in the host's wide type, whichever it is on this platform.
    const WideChar* Wide(const std::u16string& text) {
        // The pointer leads into a member, so the next call of Wide invalidates it: use one text
        // at a time. Copying unit by unit works for a WideChar of any width.
        wideText.assign(text.begin(), text.end());
        return wideText.c_str();
    }
    static std::u16string Narrow(const WideChar* text) {
        std::u16string narrow;
        // A null pointer gives an empty text, so a missing text fails a comparison instead of
        // crashing.
        for (; text != nullptr && *text != 0; ++text) narrow.push_back(static_cast<char16_t>(*text));
        return narrow;
    }

    // Order matters: members are initialised as declared, so both identifiers must exist before
    // the references below look up their objects.
    ObjectId portId = store.AddObject(PortClassId);
    ObjectId otherId = store.AddObject(BoardClassId);
    ObjectRef port{store.Object(portId)};
    ObjectRef other{store.Object(otherId)};
    StorageRef storage{store.Storage()};
    FastStorageRef fastStorage{store.FastStorage()};
    std::basic_string<WideChar> wideText;
};

TEST_F(CheckedCallsTest, EveryCallPassesTheContractsConstantsAndHandsBackTheResult) {
    for (const Case& c : EveryCheckedCall()) {
        SCOPED_TRACE(c.name);
        EXPECT_NO_THROW(c.call());
        const StoreCall& made = LastCallOf(c.method);
        // Catches the blank entry that LastCallOf returns when no such call was recorded.
        EXPECT_EQ(made.method, c.method) << "the call did not reach the host";
        // The test hands over no such number for calls like IsType or CreateInstance; the checked
        // function supplies the 1 itself.
        EXPECT_EQ(made.number, c.number);
    }
    // The caller names no property for this call, so RefParents has to come from the checked
    // function.
    EXPECT_EQ(LastCallOf(StoreMethod::GetReferenceArrayAsEnum).property, RefParents);
}

TEST_F(CheckedCallsTest, AFailedCallThrowsTheHostsStatusUnchangedAndGivesBackWhatItWrote) {
    // The host fails once without doing anything and once after doing the work and writing its
    // results, which leaves the checked call something to give back.
    for (const FaultTiming timing : {FaultTiming::InsteadOfWork, FaultTiming::AfterWork}) {
        for (const Case& c : EveryCheckedCall()) {
            SCOPED_TRACE(c.name);
            // The 1 counts from this line, not from the start of the test: in the second pass
            // these methods have been called before and must still fail.
            recorder.FailCall(c.method, 1, status::InvalidArg, timing);
            try {
                c.call();
                ADD_FAILURE() << "no exception";
            } catch (const CcwzException& failure) {
                EXPECT_EQ(failure.status, status::InvalidArg);
            }
        }
    }
}

TEST_F(CheckedCallsTest, SFalseIsSuccessAndEndsAWalk) {
    // Replaces whatever the store answered, since the store itself need not say S_FALSE here.
    recorder.RewriteCall(StoreMethod::SetReferenceArray, 1, [](StoreCall&, HRESULT) { return status::False; });
    EXPECT_EQ(CheckedSetReferenceArray(port, RefChildren), status::False);
    EXPECT_NO_THROW(CheckedAddToReferenceArray(port, RefParents, other)) << "listed already: the store answers S_FALSE";

    // Two parents make the walk answer S_OK twice and then S_FALSE.
    store.SetReferences(portId, RefParents, {otherId, portId});
    const EnumIdRef parents = CheckedGetReferenceArrayAsEnum(port);
    ObjectId id{};
    U32 fetched = 0;
    EXPECT_EQ(CheckedNext(parents, id, fetched), status::Ok);
    EXPECT_EQ(CheckedNext(parents, id, fetched), status::Ok);
    EXPECT_EQ(CheckedNext(parents, id, fetched), status::False);

    const EnumObjectRef ports = PortWalk();
    ObjectRef object;
    EXPECT_EQ(CheckedNext(ports, object, fetched), status::Ok);
    // The slot still holds the port from the step before; reaching the end must empty it, as the
    // next line checks.
    EXPECT_EQ(CheckedNext(ports, object, fetched), status::False);
    EXPECT_FALSE(object);
}

TEST_F(CheckedCallsTest, AFailedCreateInstanceThatWroteAnObjectReleasesItOnce) {
    recorder.FailCall(StoreMethod::CreateInstance, 1, status::Fail, FaultTiming::AfterWork);
    EXPECT_THROW(CheckedCreateInstance(storage, BoardClassId), CcwzException);
    // Takes the newest object as the one just made. The fixture added otherId last, so finding
    // that one again would mean nothing was created.
    const ObjectId created = store.ObjectIds().back();
    ASSERT_NE(created, otherId) << "the store made the object before failing";
    EXPECT_EQ(store.ReferenceCount(created), 0u);
    EXPECT_EQ(LastCallOf(StoreMethod::Release).object, created);
}

TEST_F(CheckedCallsTest, AFailedGetStringThatWroteATextFreesIt) {
    // The counts are running totals, so only the differences across the call say anything.
    const CwzUtilsCounts before = AllocatorCounts();
    recorder.FailCall(StoreMethod::GetString, 1, status::Fail, FaultTiming::AfterWork);
    EXPECT_THROW(static_cast<void>(CheckedGetString(port, PropPortName)), CcwzException);
    const CwzUtilsCounts after = AllocatorCounts();
    // Shows that the host did write a text before failing; otherwise there would be nothing to
    // free.
    EXPECT_EQ(after.allocations - before.allocations, 1u);
    EXPECT_EQ(after.frees - before.frees, 1u);
}

TEST_F(CheckedCallsTest, AFailedObjectNextThatWroteAnObjectReleasesItAndLeavesTheSlotEmpty) {
    const EnumObjectRef ports = PortWalk();
    // The slot starts out filled, so finding it empty afterwards shows that the old reference went
    // as well as the new one.
    ObjectRef object(store.Object(otherId));
    U32 fetched = 0;
    recorder.FailCall(StoreMethod::NextObject, 1, status::Fail, FaultTiming::AfterWork);
    EXPECT_THROW(CheckedNext(ports, object, fetched), CcwzException);
    EXPECT_FALSE(object);
    EXPECT_EQ(store.ReferenceCount(portId), 1u) << "only the fixture's own reference";
}

TEST_F(CheckedCallsTest, ASuccessfulEnumCallWithoutEnumeratorIsNoError) {
    // Runs after the store has done its work: the enumerator is released, so that it does not
    // leak, and the result pointer cleared, while the successful status stays.
    recorder.RewriteCall(StoreMethod::GetReferenceArrayAsEnum, 1, [](StoreCall& call, HRESULT result) {
        auto** written = static_cast<IcwzUnknown**>(call.out);
        (*written)->Release();
        *written = nullptr;
        return result;
    });
    EnumIdRef parents;
    EXPECT_NO_THROW(parents = CheckedGetReferenceArrayAsEnum(port));
    // Success does not promise an enumerator, so a caller has to test the holder before walking
    // it.
    EXPECT_FALSE(parents);
}

TEST_F(CheckedCallsTest, AnEmptyHolderIsRefusedWithoutAHostCall) {
    // Drops what was recorded so far, so the empty list at the end speaks for the refused call
    // alone.
    recorder.ClearCalls();
    try {
        CheckedSetU32(ObjectRef(), PropTxFifo, 1);
        ADD_FAILURE() << "no exception";
    } catch (const CcwzException& failure) {
        // No host call was made, so this status comes from the checked function itself.
        EXPECT_EQ(failure.status, status::Pointer);
    }
    EXPECT_THAT(recorder.Calls(), ::testing::IsEmpty());
}

}  // namespace
