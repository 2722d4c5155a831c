// A full detection through the module's export: what the first detection
// publishes, what later detections keep, change and remove, and how it
// ends when arguments, the store or its answers fail it.
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "serialkiv/cwzutils.h"

#include "inventory/port_fields.h"
#include "publish/detection_fixture.h"

namespace {

using memstore::FaultTiming;
using memstore::PropertyValue;
using memstore::StoreCall;
using memstore::StoreMethod;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Values = std::map<PropertyId, PropertyValue>;

constexpr HRESULT kInjected = memstore::kInjectedFailure;
constexpr U32 kNoRoomForTheArray = 0xFFFFFFFFu;  // more than 32 bits of bytes on every build
// What a number property holds when the driver gives no answer for it. It has the same bits as
// kNoRoomForTheArray but plays a different part: that one is a faked reference count, this one an
// expected published value.
constexpr U32 kNone = 0xFFFFFFFFu;

// Builds the whole property map of a port, so that comparing it with the store's values also
// catches a property that is missing or one too many. A port has 13 of them: the three texts set
// here and ten numbers.
Values PortValues(const std::u16string& name, std::vector<U32> numbers, const std::u16string& standard,
                  const std::u16string& numberText) {
    // `numbers` in the order in which the port's U32 properties are written.
    Values values = {{PropPortName, name}, {PropStandard, standard}, {PropPortNumberText, numberText}};
    // The numbers are dealt out in kPortFields order, skipping unpublished and text fields. Index
    // 0 is therefore PropForceFifoEnable, index 4 PropRxFifo and index 9 PropTransceiverMode. A
    // list that is too short leaves properties out of the map, and the comparison with a full port
    // then fails.
    std::size_t next = 0;
    for (const RecordField<PortRecord>& field : kPortFields) {
        if (IsPublished(field) && IsNumber(field) && next < numbers.size()) values[field.property] = numbers[next++];
    }
    return values;
}

// The whole property map of a board: eight values that vary and three fixed ones that are the same
// for each board. The argument types matter, since a value is compared with its type: I32{0} and
// U32{0} are written by different store calls.
Values BoardValues(const std::u16string& name, const std::u16string& identity, const std::u16string& standard,
                   const std::u16string& isolation, const std::u16string& busType, U32 serial, U32 slot, U32 ports) {
    return {{PropBoardName, name},           {PropBoardIdentity, identity},   {PropBoardStandard, standard},
            {PropIsolation, isolation},      {PropBusType, busType},          {PropSerialNumber, serial},
            {PropSlotNumber, slot},          {PropNumberOfPorts, ports},      {PropBoardFixedI32Zero, I32{0}},
            {PropBoardFixedI32One, I32{1}},  {PropBoardFixedU32One, U32{1}}};
}

// The ten numbers of a port that answers every FIFO request, in the order PortValues expects:
// force enable 1, receive minimum 1, maximum 128, default 32, current 64, transmit minimum 2,
// maximum 127, default 16, current 8, and transceiver mode 0.
const std::vector<U32> kBoardFifos = {1, 1, 128, 32, 64, 2, 127, 16, 8, 0};

// ---- What a detection publishes ----

TEST_F(DetectionTest, FirstDetectionPublishesEveryPortAndEveryBoardUnderTheParent) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    EXPECT_EQ(changed, 1) << "board objects were created";

    const std::vector<ObjectId> ports = Ports();
    EXPECT_THAT(Texts(ports, PropPortName), ElementsAre(u"COM1", u"COM2", u"COM3", u"COM4", u"COM5", u"COM6",
                                                        u"COM7", u"COM8", u"COM12", u"COM13"));
    // Checked with ASSERT because the lines below index up to ports[9]; a shorter list would be
    // read past its end.
    ASSERT_EQ(ports.size(), kRealisticPorts);
    std::vector<U32> com1 = std::vector<U32>(10, kNone);
    // COM1 answers a single number: index 4 is PropRxFifo, so 14 is its receive FIFO, and the
    // other nine stay kNone.
    com1[4] = 14;
    EXPECT_EQ(store.Values(ports[0]), PortValues(u"COM1", com1, u"RS-232", u"Port1"));
    EXPECT_EQ(store.Values(ports[1]), PortValues(u"COM2", std::vector<U32>(10, kNone), u"RS-232", u""))
        << "a built-in port that answers nothing";
    std::vector<U32> com6 = kBoardFifos;
    // COM6 answers everything its neighbours do except the receive minimum at index 1. One
    // unanswered request must leave the other nine numbers as they are.
    com6[1] = kNone;
    EXPECT_EQ(store.Values(ports[5]), PortValues(u"COM6", com6, u"RS-232", u"Port4"));
    EXPECT_EQ(store.Values(ports[7]), PortValues(u"COM8", kBoardFifos, u"RS-232", u""));
    std::vector<U32> dual = std::vector<U32>(10, kNone);
    dual[9] = 1;
    EXPECT_EQ(store.Values(ports[9]), PortValues(u"COM13", dual, u"RS-485", u"Port2"));
    for (const ObjectId& port : ports) EXPECT_THAT(store.ReferenceArrays(port), IsEmpty()) << "tied to nothing";

    const std::vector<ObjectId> boards = Boards();
    ASSERT_EQ(boards.size(), kRealisticBoards);
    // The identity text is the chassis identifier directly followed by the KIV name, with no
    // separator. The display name instead carries the chassis and slot, which is why a board can
    // change its name and keep its identity.
    EXPECT_EQ(store.Values(boards[0]), BoardValues(u"Quad RS-232 (Chassis 1, Slot 3)", u"1234Quad RS-232",
                                                   u"RS-232", u"None", u"PCI", 0xABCDEF, 3, 4));
    // Slot 0 is a real slot and appears both in the name and as the number 0, whereas the serial
    // number this board does not give is kNone. The two must not be confused.
    EXPECT_EQ(store.Values(boards[1]), BoardValues(u"Octal RS-232 (Chassis 2, Slot 0)", u"beefOctal RS-232",
                                                   u"RS-232", u"", u"PCIE", kNone, 0, 2));
    // Without a slot the name falls back to the serial number, written in hexadecimal: 0x1A
    // becomes "SN:1A", while the property keeps the number itself.
    EXPECT_EQ(store.Values(boards[2]), BoardValues(u"Dual RS-485 (SN:1A)", u"2222Dual RS-485", u"RS-485",
                                                   u"2 kV", u"", 0x1A, kNone, 2));
    EXPECT_EQ(Children(parent), boards);
    for (const ObjectId& board : boards) {
        EXPECT_THAT(Parents(board), ElementsAre(parent));
        EXPECT_THAT(Children(board), IsEmpty());
    }
    // One parent, ten ports and three boards make 14 objects. Anything more would be an object
    // that detection left behind.
    EXPECT_EQ(store.ObjectIds().size(), 1 + kRealisticPorts + kRealisticBoards);
}

TEST_F(DetectionTest, WritesEachPropertyWithTheCallOfItsTypeInTheOrderOfTheTables) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const ObjectId port = Ports()[0];
    const ObjectId board = Boards()[0];
    std::vector<CallSummary> onPort;
    std::vector<CallSummary> onBoard;
    for (const StoreCall& call : recorder.StatusCalls()) {
        if (SameObjectId(call.object, port)) onPort.push_back({call.method, call.object, call.property});
        // A call can concern the board as its target or as its argument. Looking at call.other as
        // well keeps the AddToReferenceArray on the parent, whose target is the parent and whose
        // argument is the board.
        if (SameObjectId(call.object, board) || SameObjectId(call.other, board)) {
            onBoard.push_back({call.method, call.object, call.property});
        }
    }
    using M = StoreMethod;
    // The ten SetU32 calls come in the same order in which PortValues deals out its numbers. The
    // test pins the order of the calls, which a comparison of stored values cannot show.
    EXPECT_THAT(onPort, ElementsAre(CallSummary{M::SetString, port, PropPortName},
                                    CallSummary{M::SetU32, port, PropForceFifoEnable},
                                    CallSummary{M::SetU32, port, PropFifoRxMin},
                                    CallSummary{M::SetU32, port, PropFifoRxMax},
                                    CallSummary{M::SetU32, port, PropFifoRxDefault},
                                    CallSummary{M::SetU32, port, PropRxFifo},
                                    CallSummary{M::SetU32, port, PropFifoTxMin},
                                    CallSummary{M::SetU32, port, PropFifoTxMax},
                                    CallSummary{M::SetU32, port, PropFifoTxDefault},
                                    CallSummary{M::SetU32, port, PropTxFifo},
                                    CallSummary{M::SetU32, port, PropTransceiverMode},
                                    CallSummary{M::SetString, port, PropStandard},
                                    CallSummary{M::SetString, port, PropPortNumberText}));
    // The board is hung under the parent between its description and its
    // three fixed values.
    EXPECT_THAT(onBoard, ElementsAreArray(std::vector<CallSummary>{
                             {M::GetID, board, 0},
                             {M::SetString, board, PropBoardName},
                             {M::SetString, board, PropBoardIdentity},
                             {M::SetString, board, PropBoardStandard},
                             {M::SetString, board, PropIsolation},
                             {M::SetString, board, PropBusType},
                             {M::SetU32, board, PropSerialNumber},
                             {M::SetU32, board, PropSlotNumber},
                             {M::SetU32, board, PropNumberOfPorts},
                             {M::GetReferenceArrayAsEnum, board, RefParents},
                             {M::NextID, board, 0},
                             {M::GetReferenceArray, board, RefParents},
                             {M::AddToReferenceArray, parent, RefChildren},
                             {M::AddToReferenceArray, board, RefParents},
                             {M::SetI32, board, PropBoardFixedI32Zero},
                             {M::SetI32, board, PropBoardFixedI32One},
                             {M::SetU32, board, PropBoardFixedU32One},
                         }));
}

// Watches the driver from inside the store: how far the driver had got
// when the store was first called, and when each of the two storage views
// was given back.
class DriverWatchingHooks final : public memstore::StoreHooks {
public:
    // Both arguments are kept by reference, so the recorder and the store must outlive these
    // hooks. Calls are passed on to the recorder, so faults arranged there still take effect.
    DriverWatchingHooks(memstore::CallRecorder& recorder, memstore::MemoryStore& store)
        : recorder_(recorder), store_(store) {}

    HRESULT Intercept(StoreCall& call, const Work& work) override {
        // Set once, at the first call to reach the store, and left alone afterwards. The log's
        // length at that moment is the number of driver requests made so far.
        if (requestsBeforeStore < 0) requestsBeforeStore = static_cast<int>(simserial::Log().size());
        return recorder_.Intercept(call, work);
    }
    void Noted(const StoreCall& call) override {
        // The first contact with the store may be an AddRef, which arrives here and not in
        // Intercept, so the request count has to be taken in both places.
        if (call.method == StoreMethod::AddRef && requestsBeforeStore < 0) {
            requestsBeforeStore = static_cast<int>(simserial::Log().size());
        }
        // Releases noted with any other number are passed over, so that a view's temporary
        // references do not clutter the list. The driver's unload count is stored alongside: 0
        // means that the library was still loaded when the view was given back.
        if (call.method == StoreMethod::Release && call.number == 0) {
            if (call.self == store_.FastStorage()) releases.push_back({"fast storage", simserial::Loads().unloads});
            if (call.self == store_.Storage()) releases.push_back({"storage", simserial::Loads().unloads});
        }
        recorder_.Noted(call);
    }

    // Starts at -1, which no log length can equal, so a run in which the store is not called at
    // all fails the comparison too.
    int requestsBeforeStore = -1;
    std::vector<std::pair<std::string, U32>> releases;  // view, driver unloads at that moment

private:
    memstore::CallRecorder& recorder_;
    memstore::MemoryStore& store_;
};

// Releases the given reference to the pointer that a call handed out and
// answers success with none.
HRESULT HandOutNothing(StoreCall& call, HRESULT) {
    auto** out = static_cast<IcwzUnknown**>(call.out);
    // The pointer is cleared and the reference it held is released, so the caller sees success
    // with null while the reference count stays balanced. Dropping the pointer without the Release
    // would show up in UnbalancedReferences.
    if (*out != nullptr) std::exchange(*out, nullptr)->Release();
    return status::Ok;
}

// Runs detection to four different ends: success, a returned status, an exception from a store
// call and a missing fast view. The order of clean-up must be the same on each of them, as far as
// the views were obtained at all.
TEST_F(DetectionTest, ReadsTheDriverFirstAndGivesBackFastStorageThenStorageThenTheDriverOnEveryPath) {
    using Release = std::pair<std::string, U32>;
    // The order of the entries is the order of release, and the 0 in each says that the driver had
    // not yet been unloaded at that moment.
    const std::vector<Release> bothViews = {{"fast storage", 0}, {"storage", 0}};
    struct Case {
        const char* path;
        std::function<void(memstore::CallRecorder&)> arrange;
        HRESULT result;
        std::vector<Release> releases;
    };
    // The fifth SetU32 falls within the first port, on PropRxFifo, so that case stops detection
    // with an object half written. In the last case there is no fast view to give back, and just
    // the storage's release is expected.
    const Case cases[] = {
        {"success", [](memstore::CallRecorder&) {}, status::Ok, bothViews},
        {"a step returns a status",
         [](memstore::CallRecorder& r) { r.RewriteCall(StoreMethod::CreateInstance, 1, HandOutNothing); },
         status::Fail, bothViews},
        {"a store call throws", [](memstore::CallRecorder& r) { r.FailCall(StoreMethod::SetU32, 5, kInjected); },
         kInjected, bothViews},
        {"no fast storage",
         [](memstore::CallRecorder& r) { r.FailCall(StoreMethod::QueryInterface, 1, status::NoInterface); },
         status::NoInterface, {{"storage", 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        // Each case gets its own store and recorder, so that a fault arranged for one cannot reach
        // the next and the reference balance is that of a single run.
        memstore::MemoryStore fresh;
        memstore::CallRecorder freshRecorder;
        DriverWatchingHooks hooks(freshRecorder, fresh);
        fresh.SetHooks(&hooks);
        test.arrange(freshRecorder);
        const ObjectId host = fresh.AddObject(kHostParentClass);
        simserial::LoadRack(RealisticRack());
        std::uint8_t flag = 0;
        // The export is called directly because this case's store and parent are used here, not
        // the fixture's.
        EXPECT_EQ(ModuleUnderTest().exports().detectBoards(fresh.Storage(), fresh.Object(host), &flag), test.result);
        // The count taken at the first store call is compared with the log's final length. A
        // driver request made after that call would make the log longer and the two numbers
        // unequal.
        EXPECT_EQ(hooks.requestsBeforeStore, static_cast<int>(simserial::Log().size()))
            << "every driver request comes before the first store call";
        EXPECT_EQ(hooks.releases, test.releases) << "with the driver still loaded";
        EXPECT_EQ(simserial::Loads().loads, 1u);
        EXPECT_EQ(simserial::Loads().unloads, 1u);
        EXPECT_THAT(fresh.UnbalancedReferences(), IsEmpty());
    }
}

// ---- Later detections ----

TEST_F(DetectionTest, UnchangedHardwareRewritesEveryObjectInPlaceAndReportsNoChange) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const std::vector<ObjectId> ports = Ports();
    const std::vector<ObjectId> boards = Boards();
    // A snapshot of the values of every object, the parent included, taken by a lambda that is
    // called on the spot so that the result can be const.
    const auto published = [&] {
        std::vector<Values> all;
        for (const ObjectId& id : store.ObjectIds()) all.push_back(store.Values(id));
        return all;
    }();
    // Forgets the calls of the first detection; the counts below are meant for the second one
    // alone.
    recorder.ClearCalls();

    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Ports(), ports);
    EXPECT_EQ(Boards(), boards);
    EXPECT_EQ(Children(parent), boards);
    EXPECT_THAT(CallsOf(StoreMethod::CreateInstance), IsEmpty());
    EXPECT_THAT(CallsOf(StoreMethod::RemoveObject), IsEmpty());
    // Ten ports with 13 properties and three boards with 11 make 130 + 33 = 163 writes. Values are
    // written again even when they are equal to what the store holds.
    EXPECT_EQ(CallsOf(StoreMethod::SetString).size() + CallsOf(StoreMethod::SetU32).size() +
                  CallsOf(StoreMethod::SetI32).size(),
              kRealisticPorts * 13 + kRealisticBoards * 11)
        << "every property rewritten";
    // A matched board is opened again by its id, once per board. Ports do not add to this count,
    // as they are reused in enumeration order and not looked up by id.
    EXPECT_EQ(CallsOf(StoreMethod::GetObjectById).size(), kRealisticBoards);
    std::vector<Values> now;
    for (const ObjectId& id : store.ObjectIds()) now.push_back(store.Values(id));
    EXPECT_EQ(now, published);
}

TEST_F(DetectionTest, ASlotChangeKeepsTheBoardObjectUnderANewName) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const std::vector<ObjectId> boards = Boards();
    json moved = RealisticRack();
    // The slot is part of the display name and of PropSlotNumber but not of the identity text, so
    // the object still matches.
    RackBoardAttributes(moved, 0)["SlotNumber"] = 4;

    ASSERT_EQ(Detect(moved), status::Ok);
    // The flag tells of board objects created or removed. Rewritten values, even a new name, do
    // not set it.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Boards(), boards);
    EXPECT_EQ(Text(boards[0], PropBoardName), u"Quad RS-232 (Chassis 1, Slot 4)");
    EXPECT_EQ(store.Value(boards[0], PropSlotNumber), PropertyValue(U32{4}));
}

TEST_F(DetectionTest, AKivNameChangeReplacesTheBoardObject) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const std::vector<ObjectId> before = Boards();
    json renamed = RealisticRack();
    // The KIV name is part of the identity text: "beefOctal RS-232" becomes "beefOctal RS-422".
    // The old object matches no board any more and is removed, and the board gets a new one.
    RackBoardAttributes(renamed, 1)["KIV_Name"] = "Octal RS-422";

    ASSERT_EQ(Detect(renamed), status::Ok);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(store.Contains(before[1]));
    const std::vector<ObjectId> after = Boards();
    ASSERT_EQ(after.size(), kRealisticBoards);
    EXPECT_EQ(after[0], before[0]);
    // With before[1] gone, the third object moves up one place and the new one is listed last. The
    // parent's list of children keeps the same order.
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(Text(after[2], PropBoardIdentity), u"beefOctal RS-422");
    EXPECT_EQ(Text(after[2], PropBoardName), u"Octal RS-422 (Chassis 2, Slot 0)");
    EXPECT_THAT(Children(parent), ElementsAre(before[0], before[2], after[2]));
    EXPECT_THAT(Parents(after[2]), ElementsAre(parent));
}

// "beefQuad" and then a whole word of bytes above 0x7F: the text that the
// object was given is found again, whatever it widened to.
TEST_F(DetectionTest, ABoardWhoseIdentityEndsInAWordOfNonAsciiBytesKeepsItsObject) {
    json rack = RealisticRack();
    // The identifier and the first four bytes of the name fill eight bytes, so the remaining bytes
    // make up the whole of the second eight-byte word. Matching compares what the store holds with
    // a fresh widening of the same bytes, so both go through the same conversion.
    RackBoardAttributes(rack, 1)["KIV_Name"] = {{"bytes", "51756164e9e9e9e9e9e9e9e9"}};
    ASSERT_EQ(Detect(rack), status::Ok);
    const std::vector<ObjectId> boards = Boards();

    ASSERT_EQ(Detect(rack), status::Ok);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Boards(), boards);
}

TEST_F(DetectionTest, PortsRemovedOrAddedTakeTheObjectsInEnumerationOrderWithoutABoardChange) {
    struct Case {
        const char* change;
        std::function<void(json&)> edit;
        std::vector<std::u16string> names;
    };
    // The names are sorted by port number and not by text or by owner: COM9 is added as a built-in
    // port but comes between COM8, which sits on a board, and COM12.
    const Case cases[] = {
        {"COM5 gone", [](json& rack) { rack["boards"][0]["ports"].erase(2); },
         {u"COM1", u"COM2", u"COM3", u"COM4", u"COM6", u"COM7", u"COM8", u"COM12", u"COM13"}},
        {"COM9 and COM200 added",
         [](json& rack) {
             rack["builtInPorts"].push_back(RackPort(9));
             rack["boards"][2]["ports"].push_back(RackPort(200));
         },
         {u"COM1", u"COM2", u"COM3", u"COM4", u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"COM12", u"COM13",
          u"COM200"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.change);
        ASSERT_EQ(Detect(RealisticRack()), status::Ok);
        const std::vector<ObjectId> before = Ports();
        json rack = RealisticRack();
        test.edit(rack);

        ASSERT_EQ(Detect(rack), status::Ok);
        EXPECT_EQ(changed, 0);
        const std::vector<ObjectId> after = Ports();
        EXPECT_EQ(Texts(after, PropPortName), test.names);
        // Port objects carry no identity and are reused by position. With COM5 gone, 9 of 10
        // objects are kept: the fifth now holds COM6 and the tenth is removed. With 12 ports all
        // 10 are kept and two more are created, so the loop below does nothing.
        const std::size_t kept = std::min(before.size(), after.size());
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + kept, after.begin())) << "reused in order";
        for (std::size_t i = kept; i < before.size(); ++i) EXPECT_FALSE(store.Contains(before[i]));
        // Back to the rack itself for the next case.
        ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    }
}

TEST_F(DetectionTest, NoPortsAtAllRemoveEveryPortAndBoardObject) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const std::vector<ObjectId> boards = Boards();

    ASSERT_EQ(Detect(json::object()), status::Ok);
    EXPECT_EQ(changed, 1);
    EXPECT_THAT(Ports(), IsEmpty());
    EXPECT_THAT(Boards(), IsEmpty());
    EXPECT_THAT(Children(parent), IsEmpty()) << "each board was cut loose from the parent";
    // The ids belong to objects that no longer exist; an entry left over here would be a reference
    // to the parent that removal forgot.
    for (const ObjectId& board : boards) EXPECT_THAT(Parents(board), IsEmpty());

    ASSERT_EQ(Detect(json::object()), status::Ok);
    EXPECT_EQ(changed, 0) << "nothing left to remove";
}

TEST_F(DetectionTest, ABoardObjectUnderAnotherObjectIsMovedAndOneUnderTheParentKeepsEveryParent) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const std::vector<ObjectId> boards = Boards();
    const ObjectId elsewhere = store.AddObject(kHostParentClass);
    const ObjectId second = store.AddObject(kHostParentClass);
    // The quad board hangs under another object only; the octal board under
    // the parent and a second object.
    store.SetReferences(parent, RefChildren, {boards[1], boards[2]});
    // Both ends of the old tie have to be taken away by hand: the parent's list of children is
    // replaced above, the board's list of parents here. One end alone would leave the board half
    // attached.
    store.SetReferences(boards[0], RefParents, {});
    Link(elsewhere, boards[0]);
    Link(second, boards[1]);

    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    EXPECT_EQ(changed, 0);
    // A board that does not list the parent loses the parents it has and is hung under the right
    // one. The octal board already lists the parent, so its second tie is left as it is.
    EXPECT_THAT(Parents(boards[0]), ElementsAre(parent));
    EXPECT_THAT(Children(elsewhere), IsEmpty());
    // The moved board is appended, so the quad board now comes last among the children although it
    // is the first board object.
    EXPECT_THAT(Children(parent), ElementsAre(boards[1], boards[2], boards[0]));
    EXPECT_THAT(Parents(boards[1]), ElementsAre(parent, second));
    EXPECT_THAT(Children(second), ElementsAre(boards[1]));
}

// Both objects match the first board, so neither counts as surplus, but a board is published to
// one object and the later match takes the place of the earlier one.
TEST_F(DetectionTest, TwoObjectsWithTheSameIdentityTextAreBothKeptAndOnlyTheLaterOneRewritten) {
    const ObjectId earlier = AddBoardObject(u"1234Quad RS-232");
    const ObjectId later = AddBoardObject(u"1234Quad RS-232");
    // The marker text shows afterwards which of the two objects was written: the one that still
    // reads "old" was not touched.
    store.SetValue(earlier, PropBoardName, u"old"_w);
    store.SetValue(later, PropBoardName, u"old"_w);

    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    EXPECT_EQ(changed, 1) << "the other two boards got objects";
    // The two objects added here and one new object for each of the other two boards make four.
    ASSERT_EQ(Boards().size(), kRealisticBoards + 1);
    EXPECT_EQ(Boards()[1], later);
    EXPECT_EQ(Text(earlier, PropBoardName), u"old");
    EXPECT_THAT(Parents(earlier), IsEmpty());
    EXPECT_EQ(Text(later, PropBoardName), u"Quad RS-232 (Chassis 1, Slot 3)");
    EXPECT_THAT(Parents(later), ElementsAre(parent));
}

TEST_F(DetectionTest, AnObjectWhoseIdentityTextDiffersAtAllIsCutLooseAndRemoved) {
    // Each text comes close to "1234Quad RS-232" in its own way: other case, one character short,
    // one too many at the end, one too many at the front, and empty. A comparison that ignored
    // case or stopped at the shorter length would let one of them through.
    for (const std::u16string& identity : {u"1234QUAD RS-232"_w, u"1234Quad RS-23"_w, u"1234Quad RS-2320"_w,
                                          u"01234Quad RS-232"_w, u""_w}) {
        SCOPED_TRACE(std::string(identity.begin(), identity.end()));
        // Brings all three boards into the store first, so that in the second detection the stale
        // object is the sole reason for the flag to be set.
        ASSERT_EQ(Detect(RealisticRack()), status::Ok);
        const ObjectId stale = AddBoardObject(identity);
        // Gives the stale object a child as well as a parent, since removal must cut the
        // references in both directions.
        const ObjectId below = store.AddObject(kHostParentClass);
        Link(parent, stale);
        Link(stale, below);

        ASSERT_EQ(Detect(RealisticRack()), status::Ok);
        EXPECT_EQ(changed, 1);
        EXPECT_FALSE(store.Contains(stale));
        EXPECT_THAT(Children(parent), ElementsAreArray(Boards()));
        EXPECT_THAT(Parents(below), IsEmpty());
        // Also holds for the removed id itself: its own lists must have been emptied, not just the
        // entries that others had for it.
        EXPECT_THAT(Parents(stale), IsEmpty());
        EXPECT_THAT(Children(stale), IsEmpty());
        EXPECT_EQ(Boards().size(), kRealisticBoards);
    }
}

TEST_F(DetectionTest, AnIdentityTextHandedOutAsNoTextMatchesNothing) {
    const ObjectId stale = AddBoardObject(u"1234Quad RS-232");
    // The real text would match the first board. It is freed, as the receiver would have done, and
    // null is handed out with the original success status. Null compares like the empty text, and
    // no board in this rack has an empty identity, so the object is removed.
    recorder.RewriteCall(StoreMethod::GetString, 1, [](StoreCall& call, HRESULT result) {
        auto** text = static_cast<WideChar**>(call.out);
        cwzFree(std::exchange(*text, nullptr));
        return result;
    });
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    EXPECT_FALSE(store.Contains(stale));
    EXPECT_EQ(Boards().size(), kRealisticBoards);
}

// ---- Refused and failed detections ----

TEST_F(DetectionTest, AMissingArgumentIsRefusedBeforeTheDriverIsLoaded) {
    simserial::LoadRack(RealisticRack());
    const auto detect = ModuleUnderTest().exports().detectBoards;
    // Starting from a value that is neither 0 nor 1 shows that the export itself writes 0 when it
    // refuses the call.
    std::uint8_t flag = 0xAA;
    EXPECT_EQ(detect(nullptr, store.Object(parent), &flag), status::InvalidArg);
    EXPECT_EQ(flag, 0);
    flag = 0xAA;
    EXPECT_EQ(detect(store.Storage(), nullptr, &flag), status::InvalidArg);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(detect(store.Storage(), store.Object(parent), nullptr), status::InvalidArg);
    EXPECT_EQ(detect(nullptr, nullptr, nullptr), status::InvalidArg);
    EXPECT_EQ(simserial::Loads().loads, 0u);
    EXPECT_THAT(recorder.Calls(), IsEmpty());
}

TEST_F(DetectionTest, AStorageWithoutItsFastViewEndsDetectionWithTheQuerysStatusAndPublishesNothing) {
    struct Case {
        const char* answer;
        std::function<void(memstore::CallRecorder&)> arrange;
        HRESULT result;
    };
    // A failed query ends detection with the query's own status, whatever that is. Success without
    // a pointer has no failure status to pass on and is reported as NoInterface.
    const Case cases[] = {
        {"no such interface", [](auto& r) { r.FailCall(StoreMethod::QueryInterface, 1, status::NoInterface); },
         status::NoInterface},
        {"another failure", [](auto& r) { r.FailCall(StoreMethod::QueryInterface, 1, kInjected); }, kInjected},
        {"a failure that still hands out the view",
         [](auto& r) { r.FailCall(StoreMethod::QueryInterface, 1, kInjected, FaultTiming::AfterWork); }, kInjected},
        {"success without the view", [](auto& r) { r.RewriteCall(StoreMethod::QueryInterface, 1, HandOutNothing); },
         status::NoInterface},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answer);
        memstore::CallRecorder fresh;
        store.SetHooks(&fresh);
        test.arrange(fresh);
        EXPECT_EQ(Detect(RealisticRack()), test.result);
        EXPECT_EQ(changed, 0);
        // The query for the fast view must be the one status call made: a second entry would mean
        // that detection went on without it. ASSERT also protects the indexing below.
        ASSERT_EQ(fresh.StatusCalls().size(), 1u);
        EXPECT_EQ(fresh.StatusCalls()[0].method, StoreMethod::QueryInterface);
        EXPECT_EQ(fresh.StatusCalls()[0].other, IID_IcwzFastStorage);
        EXPECT_EQ(store.ObjectIds().size(), 1u);
        EXPECT_EQ(simserial::Loads().unloads, 1u);
        // Matters most for the failure that still hands out the view: the reference has to be
        // released even though the status says that there is none.
        EXPECT_THAT(store.UnbalancedReferences(), IsEmpty());
        // The recorder of this case ends with the loop body, so the store is pointed back at the
        // fixture's before that.
        store.SetHooks(&recorder);
    }
}

TEST_F(DetectionTest, ABoardObjectThatCannotBeCutLooseStaysAndEndsDetectionWithThatStatus) {
    const ObjectId stale = AddBoardObject(u"9999Gone");
    Link(parent, stale);
    // The first reference count asked for is that of the stale object. The faked count makes the
    // array for its references impossible to allocate, so nothing can be cut.
    recorder.ReportReferenceCount(1, kNoRoomForTheArray);

    EXPECT_EQ(Detect(RealisticRack()), status::OutOfMemory);
    // The flag is set although the object is still there and no board was created: finding a
    // surplus board object is enough, before its removal has succeeded.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(store.Contains(stale));
    EXPECT_THAT(Parents(stale), ElementsAre(parent));
    EXPECT_THAT(CallsOf(StoreMethod::RemoveObject), IsEmpty());
    // Surplus board objects are dealt with before the first port is published, so a failure there
    // leaves the store without ports.
    EXPECT_THAT(Ports(), IsEmpty()) << "no later step ran";
}

TEST_F(DetectionTest, ABoardThatCannotBeHungUnderTheParentEndsPublicationWithFail) {
    struct Case {
        const char* failure;
        std::function<void(memstore::CallRecorder&)> arrange;
    };
    // The first AddToReferenceArray adds the board to the parent's children, the second adds the
    // parent to the board's parents. In all three cases the result is Fail, not the store's own
    // status, unlike the removal above, where the same faked count ends in OutOfMemory.
    const Case cases[] = {
        {"the parent cannot list it", [](auto& r) { r.FailCall(StoreMethod::AddToReferenceArray, 1, kInjected); }},
        {"it cannot list the parent", [](auto& r) { r.FailCall(StoreMethod::AddToReferenceArray, 2, kInjected); }},
        {"its parents cannot be collected", [](auto& r) { r.ReportReferenceCount(1, kNoRoomForTheArray); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.failure);
        memstore::MemoryStore fresh;
        memstore::CallRecorder freshRecorder;
        fresh.SetHooks(&freshRecorder);
        test.arrange(freshRecorder);
        const ObjectId host = fresh.AddObject(kHostParentClass);
        simserial::LoadRack(RealisticRack());
        std::uint8_t flag = 0;
        EXPECT_EQ(ModuleUnderTest().exports().detectBoards(fresh.Storage(), fresh.Object(host), &flag),
                  status::Fail);
        // The board object had been created before it could not be hung, so the flag is set.
        EXPECT_EQ(flag, 1);
        std::vector<ObjectId> boards;
        for (const ObjectId& id : fresh.ObjectIds()) {
            if (SameObjectId(fresh.ClassOf(id), BoardClassId)) boards.push_back(id);
        }
        ASSERT_EQ(boards.size(), 1u) << "later boards are not published";
        const Values values = fresh.Values(boards[0]);
        // The board is hung between its eight descriptive values and its three fixed ones, so a
        // failure at that point leaves exactly the first eight.
        EXPECT_EQ(values.size(), 8u) << "properties 1 to 8 only";
        EXPECT_EQ(values.count(PropNumberOfPorts), 1u);
        EXPECT_EQ(values.count(PropBoardFixedI32Zero), 0u);
        EXPECT_THAT(fresh.UnbalancedReferences(), IsEmpty());
    }
}

TEST_F(DetectionTest, AStoreThatHandsOutNoObjectEndsPublicationWithFail) {
    ASSERT_EQ(Detect(RealisticRack()), status::Ok);
    const std::vector<ObjectId> boards = Boards();
    const ObjectId extraPort = store.AddObject(PortClassId);
    store.SetValue(extraPort, PropPortName, u"COM99"_w);

    // A port beyond the store's objects: the 11th port is created.
    json more = RealisticRack();
    // The rack now has 12 ports and the store 11 port objects. COM100 takes over extraPort, and
    // COM101 is the first port that needs CreateInstance.
    more["builtInPorts"].push_back(RackPort(100));
    more["builtInPorts"].push_back(RackPort(101));
    // Call numbers count from the moment the fault is arranged: the first detection has already
    // created 13 objects, and yet number 1 hits the next CreateInstance.
    recorder.RewriteCall(StoreMethod::CreateInstance, 1, HandOutNothing);
    EXPECT_EQ(Detect(more), status::Fail);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Text(extraPort, PropPortName), u"COM100") << "the port before it was published";
    EXPECT_THAT(CallsOf(StoreMethod::GetObjectById), IsEmpty()) << "no board published";

    // A matched board whose object the store does not hand out.
    recorder.RewriteCall(StoreMethod::GetObjectById, 2, HandOutNothing);
    // Clears the recorded calls so that the counts below start afresh; the fault arranged just
    // above stays in force.
    recorder.ClearCalls();
    EXPECT_EQ(Detect(RealisticRack()), status::Fail);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(CallsOf(StoreMethod::GetObjectById).size(), 2u) << "the third board is not reached";
    EXPECT_EQ(Boards(), boards);
    // This rack has ten ports again, so the eleventh port object is surplus. It is removed
    // although publication fails later, which places the removal of surplus ports before the first
    // board.
    EXPECT_FALSE(store.Contains(extraPort)) << "the surplus went before the boards";

    // A new board that the store creates without handing it out.
    json renamed = RealisticRack();
    RackBoardAttributes(renamed, 0)["KIV_Name"] = "Quad RS-422";
    // All ten ports find existing objects, so the next CreateInstance is the one for the renamed
    // board.
    recorder.RewriteCall(StoreMethod::CreateInstance, 1, HandOutNothing);
    recorder.ClearCalls();
    EXPECT_EQ(Detect(renamed), status::Fail);
    // The old object of the renamed board was removed before publication began, and that alone
    // sets the flag.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(store.Contains(boards[0]));
    EXPECT_THAT(CallsOf(StoreMethod::GetObjectById), IsEmpty()) << "the boards after it are not reached";
}

TEST_F(DetectionTest, BoardsChangedStaysSetWhenALaterStepFails) {
    const ObjectId stale = AddBoardObject(u"9999Gone");
    // The first SetU32 belongs to the first port, so detection stops after the stale board object
    // has gone but before any board is published. The caller still has to learn of the removal, so
    // the failure must not reset the flag.
    recorder.FailCall(StoreMethod::SetU32, 1, kInjected);
    EXPECT_EQ(Detect(RealisticRack()), kInjected);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(store.Contains(stale));
}

}  // namespace
