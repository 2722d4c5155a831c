// After any failed detection, the next one brings the store back in line.
// A failure while a new board object is still without its identity text
// would otherwise leave an object that no later detection can match or
// remove: reading its identity fails, and with it every detection after.
// And until then, the queries name no object but that of a port's own
// board. The module's own copy linked into this program detects, so that
// the store can be held against the inventory that it built.
#include <algorithm>
#include <cstdio>
#include <map>

#include "object_id_text.h"
#include "publish/detection_fixture.h"
#include "serialkiv/serialkiv.h"
#include "support/fault_sweep.h"
#include "support/store_mirror.h"

namespace {

using memstore::StoreMethod;

constexpr HRESULT kInjected = memstore::kInjectedFailure;

struct Failure {
    const char* what;
    StoreMethod method;
    U32 nth;  // among the calls of that method
};

TEST(DetectionRecovery, ANewBoardObjectLeftWithoutItsIdentityTextIsTakenOutAgain) {
    // A first detection into the empty store creates the three board
    // objects; each calls GetID once, then writes its name and its identity.
    const Failure failures[] = {
        {"reading the new object's identifier", StoreMethod::GetID, 1},
        {"writing its name", StoreMethod::SetString, kRealisticPorts * 3 + 1},
        {"writing its identity text", StoreMethod::SetString, kRealisticPorts * 3 + 2},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        memstore::MemoryStore fresh;
        memstore::CallRecorder failing;
        fresh.SetHooks(&failing);
        failing.FailCall(failure.method, failure.nth, kInjected);
        const ObjectId hostParent = fresh.AddObject(kHostParentClass);
        simserial::LoadRack(RealisticRack());
        std::uint8_t boardsChanged = 0;
        EXPECT_EQ(SerialKiv_DetectBoards(fresh.Storage(), fresh.Object(hostParent), &boardsChanged), kInjected);
        for (const ObjectId& id : fresh.ObjectIds()) {
            if (!SameObjectId(fresh.ClassOf(id), BoardClassId)) continue;
            EXPECT_TRUE(fresh.Value(id, PropBoardIdentity).has_value()) << "a board object without identity";
        }

        fresh.SetHooks(nullptr);
        simserial::LoadRack(RealisticRack());
        EXPECT_EQ(SerialKiv_DetectBoards(fresh.Storage(), fresh.Object(hostParent), &boardsChanged), status::Ok);
        EXPECT_THAT(DifferencesFromInventory(fresh, hostParent), ::testing::IsEmpty());
        EXPECT_THAT(fresh.UnbalancedReferences(), ::testing::IsEmpty());
    }
}

// After a detection that fails past enumeration, the queries name no object
// but the one of the board that a port sits on now: a board that moved into
// another board's slot, or that a failure left without an object, is
// answered as a port without a board; an unchanged rack is answered as
// after the detection before.
namespace queries_after_failure {

using nlohmann::json;

struct RackBoardAt {
    const char* name;
    U32 uniqueId;
    unsigned com;
    U32 slot;  // in chassis 1: the boards' order
};

json RackOf(const std::vector<RackBoardAt>& boards, U32 unreadableUniqueIdOf = 0) {
    json rack = {{"boards", json::array()}};
    for (const RackBoardAt& board : boards) {
        const json uniqueId = board.uniqueId == unreadableUniqueIdOf ? json(nullptr) : json(board.uniqueId);
        rack["boards"].push_back(RackBoard(
            {{"UniqueId", uniqueId}, {"KIV_Name", board.name}, {"ChassisNumber", 1}, {"SlotNumber", board.slot}},
            {RackPort(board.com)}));
    }
    return rack;
}

std::u16string IdentityOf(const RackBoardAt& board) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(board.uniqueId));
    std::u16string identity;
    for (const char c : std::string(hex) + board.name) identity += static_cast<char16_t>(c);
    return identity;
}

const std::vector<RackBoardAt> kEarlier = {{"Alpha", 0x11, 3, 1}, {"Beta", 0x22, 5, 2}, {"Gamma", 0x33, 7, 3}};
// Every slot of the table refilled by another board: Beta and Alpha
// change places, a new board takes Gamma's.
const std::vector<RackBoardAt> kMoved = {{"Beta", 0x22, 3, 2}, {"Alpha", 0x11, 5, 1}, {"New", 0x44, 7, 4}};
// Beta's slot taken before its port, whose "UniqueId" is then refused:
// that port keeps its link to the slot.
const std::vector<RackBoardAt> kBetaOvertaken = {{"New", 0x44, 3, 4}, {"Gamma", 0x33, 4, 3}, {"Beta", 0x22, 5, 2}};

// What the queries answer after the later detection, against the boards
// of the later rack: every named object is the object of the port's board,
// every order is by slot between boards the queries know, none otherwise;
// the ports of the first `answered` boards must be answered.
void ExpectOnlyRightObjectsNamed(memstore::MemoryStore& store, const std::vector<RackBoardAt>& later,
                                 std::size_t answered) {
    std::map<std::u16string, U32> slotOfIdentity;
    for (const RackBoardAt& board : later) slotOfIdentity[IdentityOf(board)] = board.slot;
    std::vector<ObjectId> known;
    for (const RackBoardAt& board : later) {
        const bool mustBeAnswered = static_cast<std::size_t>(&board - later.data()) < answered;
        const std::string port = "COM" + std::to_string(board.com);
        SCOPED_TRACE(port);
        ObjectId id{};
        ObjectId boardClass{};
        const HRESULT found = SerialKiv_PortFindBoard(0, port.c_str(), &id, &boardClass);
        if (mustBeAnswered) {
            EXPECT_EQ(found, status::Ok);
        }
        if (found != status::Ok) {
            EXPECT_EQ(found, status::Fail);
            continue;
        }
        EXPECT_TRUE(SameObjectId(boardClass, BoardClassId));
        const auto identity = store.Value(id, PropBoardIdentity);
        EXPECT_EQ(identity, std::optional<memstore::PropertyValue>(IdentityOf(board))) << "another board's object";
        known.push_back(id);
    }
    const auto isKnown = [&](const ObjectId& id) {
        return std::any_of(known.begin(), known.end(), [&](const ObjectId& k) { return SameObjectId(k, id); });
    };
    const auto slotOf = [&](const ObjectId& id) {
        return slotOfIdentity[std::get<std::u16string>(*store.Value(id, PropBoardIdentity))];
    };
    const std::vector<ObjectId> objects = ObjectsOf(store, BoardClassId);
    for (const ObjectId& a : objects) {
        for (const ObjectId& b : objects) {
            const bool greater = isKnown(a) && isKnown(b) && slotOf(b) > slotOf(a);
            EXPECT_EQ(SerialKiv_IsSecondBoardGreater(store.Object(a), store.Object(b)), greater ? 1 : 0)
                << memstore::ObjectIdText(a) << " then " << memstore::ObjectIdText(b);
        }
    }
}

struct Detection {
    memstore::MemoryStore store;
    ObjectId parent = store.AddObject(kHostParentClass);
    HRESULT Detect(const json& rack) {
        simserial::LoadRack(rack);
        std::uint8_t changed = 0;
        return SerialKiv_DetectBoards(store.Storage(), store.Object(parent), &changed);
    }
};

// The later detection over the earlier one's objects with store call `n`
// failing; whether it reached `n`.
bool LaterDetectionFailingAtStoreCall(U32 n, const std::vector<RackBoardAt>& later) {
    Detection host;
    EXPECT_EQ(host.Detect(RackOf(kEarlier)), status::Ok);
    memstore::CallRecorder recorder;
    host.store.SetHooks(&recorder);
    recorder.FailOverallCall(n, kInjected);
    const HRESULT result = host.Detect(RackOf(later));
    host.store.SetHooks(nullptr);
    const bool reached = recorder.StatusCalls().size() >= n;
    EXPECT_EQ(result == status::Ok, !reached);
    // Boards that kept their slots keep their objects, whatever failed.
    ExpectOnlyRightObjectsNamed(host.store, later, !reached || &later == &kEarlier ? later.size() : 0);
    return reached;
}

TEST(QueriesAfterAFailedDetection, NameOnlyTheObjectOfThePortsBoardWhereverPublicationStopped) {
    SweepPositions("queries after a detection of moved boards, store calls failing",
                   [](U32 n) { return LaterDetectionFailingAtStoreCall(n, kMoved); });
    SweepPositions("queries after a detection of an unchanged rack, store calls failing",
                   [](U32 n) { return LaterDetectionFailingAtStoreCall(n, kEarlier); });
}

// A port whose "UniqueId" is refused keeps its link to the slot of its
// board of the detection before: it names that board's object only while
// the same board holds the slot.
TEST(QueriesAfterAFailedDetection, APortWhoseUniqueIdIsRefusedNamesNoOtherBoardsObject) {
    struct Case {
        const char* what;
        const std::vector<RackBoardAt>* later;
        U32 refused;  // the unique identifier of the board whose ports refuse it
        std::size_t answered;  // the boards before it, which kept their slots
    };
    const Case cases[] = {
        {"an unchanged rack, Gamma's refused", &kEarlier, 0x33, 2},
        {"an unchanged rack, Beta's refused", &kEarlier, 0x22, 1},
        {"moved boards, Alpha's refused", &kMoved, 0x11, 0},
        {"Beta's slot taken before its port, its own refused", &kBetaOvertaken, 0x22, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Detection host;
        ASSERT_EQ(host.Detect(RackOf(kEarlier)), status::Ok);
        EXPECT_EQ(host.Detect(RackOf(*c.later, c.refused)), status::Fail);
        ExpectOnlyRightObjectsNamed(host.store, *c.later, c.answered);
    }
}

// Boards that no detection in the process has met: a first detection that
// fails before publication leaves their ports without a board, never
// answered with the null identifier as if it named an object.
TEST(QueriesAfterAFailedDetection, BoardsNeverPublishedAreNoBoardsOfAnyPort) {
    const std::vector<RackBoardAt> unmet = {{"Unmet one", 0x5151, 3, 1}, {"Unmet two", 0x5252, 4, 2}};
    Detection host;
    memstore::CallRecorder recorder;
    host.store.SetHooks(&recorder);
    recorder.FailCall(StoreMethod::CreateObjectQuery, 1, kInjected);
    ASSERT_EQ(host.Detect(RackOf(unmet)), kInjected);
    host.store.SetHooks(nullptr);
    for (const char* port : {"COM3", "COM4"}) {
        ObjectId id = {0x7777, 0, 0, {}};
        ObjectId boardClass = id;
        EXPECT_EQ(SerialKiv_PortFindBoard(0, port, &id, &boardClass), status::Fail) << port;
        EXPECT_EQ(id.Data1, 0x7777u) << "an output written for " << port;
    }
    ExpectOnlyRightObjectsNamed(host.store, unmet, 0);
}

}  // namespace queries_after_failure

}  // namespace
