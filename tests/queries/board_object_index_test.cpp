// The board that an object stands for, as the board order looks it up,
// after any detection: one that went through, one that a failing store
// call or driver request stopped on the way (boards then keep identifiers
// of the detection before, some of them twice), and a board table filled
// outside a detection. It must always be the board that a walk over boards
// 1 to Count finds first.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "call_recorder.h"
#include "inventory/board_object_index.h"
#include "inventory/inventory_tables.h"
#include "inventory/port_enumeration.h"
#include "memory_store.h"
#include "object_id_text.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/serialkiv.h"
#include "simserial_client.h"
#include "support/fault_sweep.h"
#include "support/host_parent_class.h"
#include "support/simulated_driver_fixture.h"

namespace {

using memstore::CallRecorder;
using memstore::MemoryStore;
using nlohmann::json;

U32 WalkedBoard(const ObjectId& id) {
    for (U32 board = 1; board <= BoardTable.Count; ++board) {
        const BoardRecord& record = BoardTable.Boards[board];
        if (record.UniqueId != kNotReported && NamesAnObject(record.Id) && SameObjectId(record.Id, id)) return board;
    }
    return 0;
}

// Every identifier that the store or the table holds, and one of nothing.
void ExpectIndexAgreesWithWalk(const MemoryStore& store) {
    std::vector<ObjectId> ids = store.ObjectIds();
    for (const BoardRecord& record : BoardTable.Boards) ids.push_back(record.Id);
    ids.push_back(ObjectId{});
    for (const ObjectId& id : ids) {
        EXPECT_EQ(BoardOfObject(id), WalkedBoard(id)) << memstore::ObjectIdText(id);
    }
}

json Board(unsigned com, U32 uniqueId, const char* name) {
    return RackBoard({{"UniqueId", uniqueId}, {"KIV_Name", name}}, {RackPort(com)});
}

// The second rack moves every board: a new one first, one renamed, one
// gone, and a board without a readable identifier in both.
const json kEarlierRack = {{"boards",
                            {Board(1, 0x11, "Alpha"), Board(2, 0x22, "Beta"), Board(3, 0xFFFFFFFF, "Gamma"),
                             Board(4, 0x44, "Delta"), Board(5, 0x66, "Zeta")}}};
const json kLaterRack = {{"boards",
                          {Board(1, 0x55, "New"), Board(2, 0x11, "Alpha"), Board(3, 0x44, "Delta renamed"),
                           Board(4, 0x22, "Beta"), Board(5, 0xFFFFFFFF, "Gamma")}}};

HRESULT Detect(MemoryStore& store, const ObjectId& parent, const json& rack) {
    simserial::LoadRack(rack);
    std::uint8_t changed = 0;
    return SerialKiv_DetectBoards(store.Storage(), store.Object(parent), &changed);
}

// The later detection over the earlier one's objects, with store call or
// driver request `n` failing; whether it reached `n`.
bool LaterDetectionFailingAt(U32 n, bool storeCall) {
    MemoryStore store;
    const ObjectId parent = store.AddObject(kHostParentClass);
    EXPECT_EQ(Detect(store, parent, kEarlierRack), status::Ok);
    ExpectIndexAgreesWithWalk(store);

    CallRecorder recorder;
    store.SetHooks(&recorder);
    json rack = kLaterRack;
    if (storeCall) {
        recorder.FailOverallCall(n, memstore::kInjectedFailure);
    } else {
        rack["driver"]["failRequests"] = {n};
    }
    Detect(store, parent, rack);
    store.SetHooks(nullptr);
    ExpectIndexAgreesWithWalk(store);
    return storeCall ? recorder.StatusCalls().size() >= n : simserial::Log().size() >= n;
}

TEST(BoardObjectIndex, AfterEveryWayADetectionCanStopTheLookupIsTheWalks) {
    SweepPositions("board lookup by object, store calls failing",
                   [](U32 n) { return LaterDetectionFailingAt(n, true); });
    SweepPositions("board lookup by object, driver requests failing",
                   [](U32 n) { return LaterDetectionFailingAt(n, false); });
}

class BoardObjectIndexWithoutDetection : public SimulatedDriverTest {};

TEST_F(BoardObjectIndexWithoutDetection, ATableFilledByEnumerationAloneIsIndexedWhenAsked) {
    Open(kEarlierRack);
    ASSERT_EQ(EnumeratePorts(channel), status::Ok);
    MemoryStore store;
    for (U32 board = 1; board <= BoardTable.Count; ++board) BoardTable.Boards[board].Id = store.AddObject(BoardClassId);
    BoardTable.Boards[5].Id = BoardTable.Boards[2].Id;
    ExpectIndexAgreesWithWalk(store);
    EXPECT_EQ(BoardOfObject(BoardTable.Boards[2].Id), 2u);
    EXPECT_EQ(BoardOfObject(BoardTable.Boards[3].Id), 0u) << "a board without a readable identifier";
}

// Four identifiers whose lookups start at one slot.
std::vector<ObjectId> IdentifiersSharingAFirstSlot() {
    std::map<std::uint32_t, std::vector<ObjectId>> bySlot;
    for (U32 number = 1;; ++number) {
        const ObjectId id{number, 0x51, 0x07, {1, 2, 3, 4, 5, 6, 7, 8}};
        std::vector<ObjectId>& sharing = bySlot[BoardNumberTable::FirstSlot(board_object_index::HashOf(id))];
        sharing.push_back(id);
        if (sharing.size() == 4) return sharing;
    }
}

TEST_F(BoardObjectIndexWithoutDetection, IdentifiersSharingAFirstSlotAreFoundAsTheWalkFindsThem) {
    Open(kEarlierRack);
    ASSERT_EQ(EnumeratePorts(channel), status::Ok);
    const std::vector<ObjectId> ids = IdentifiersSharingAFirstSlot();
    // Board 3 has no readable identifier: the second of ids[2] is found.
    const ObjectId tableIds[] = {ids[0], ids[1], ids[2], ids[2], ids[1]};
    for (U32 board = 1; board <= BoardTable.Count; ++board) BoardTable.Boards[board].Id = tableIds[board - 1];
    const U32 expected[] = {1, 2, 4, 0};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(BoardOfObject(ids[i]), expected[i]) << memstore::ObjectIdText(ids[i]);
        EXPECT_EQ(BoardOfObject(ids[i]), WalkedBoard(ids[i])) << memstore::ObjectIdText(ids[i]);
    }
}

}  // namespace
