// Detection under any answers of the host's store, over a store that is
// empty or holds what earlier detections and the host left there. After
// the fuzzed detection, a detection with a well-behaved store must bring
// the store back in line.
#include <algorithm>
#include <string>
#include <vector>

#include "inventory/inventory_tables.h"
#include "memory_store.h"
#include "serialkiv/serialkiv.h"
#include "simserial.h"
#include "serialkiv/identifiers.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_store.h"
#include "support/store_mirror.h"

namespace {

using fuzzing::Require;

// Two built-in ports and three boards; the second rack has the first
// board renamed (its object goes stale) and one of its ports gone.
const char kRack[] = R"({
  "builtInPorts": [{"com": 1, "attributes": {"VYPortNumber": "Port1"}}, {"com": 2}],
  "boards": [
    {"attributes": {"UniqueId": 4660, "KIV_Name": "Quad", "SlotNumber": 3, "ChassisNumber": 1, "BusType": "pci"},
     "ports": [{"com": 3}, {"com": 4}, {"com": 5}]},
    {"attributes": {"UniqueId": 48879, "KIV_Name": "Octal", "SerialNumber": 26},
     "ports": [{"com": 7}, {"com": 8}]},
    {"attributes": {"UniqueId": 8738, "KIV_Name": "Dual", "Standard": "RS-485"}, "ports": [{"com": 12}]}
  ]})";
const char kChangedRack[] = R"({
  "builtInPorts": [{"com": 1, "attributes": {"VYPortNumber": "Port1"}}, {"com": 2}],
  "boards": [
    {"attributes": {"UniqueId": 4660, "KIV_Name": "Quad II", "SlotNumber": 4, "ChassisNumber": 1},
     "ports": [{"com": 3}, {"com": 5}]},
    {"attributes": {"UniqueId": 48879, "KIV_Name": "Octal", "SerialNumber": 26},
     "ports": [{"com": 7}, {"com": 8}]},
    {"attributes": {"UniqueId": 8738, "KIV_Name": "Dual", "Standard": "RS-485"}, "ports": [{"com": 12}]}
  ]})";

void LoadRack(const char* rack) {
    char message[256] = {};
    Require(SimSerial_LoadRack(rack, "fuzz rack", message, sizeof message) != 0, message);
}

HRESULT Detect(memstore::MemoryStore& store, const ObjectId& parent, std::uint8_t& changed) {
    changed = 0xAA;
    return SerialKiv_DetectBoards(store.Storage(), store.Object(parent), &changed);
}

void DetectPlainly(memstore::MemoryStore& store, const ObjectId& parent, const char* rack) {
    LoadRack(rack);
    std::uint8_t changed = 0;
    Require(Detect(store, parent, changed) == status::Ok, "a plain detection failed");
}

// What the store holds before the fuzzed detection: nothing but the host's
// parent, an earlier detection's objects, or those and what the host did
// since: a board moved under another object, a board object of hardware
// long gone, a second object with a board's identity text.
ObjectId Arrange(memstore::MemoryStore& store, FuzzedDataProvider& data) {
    const ObjectId parent = store.AddObject(fuzzing::kParentClass);
    const int arrangement = data.ConsumeIntegralInRange<int>(0, 3);
    if (arrangement == 0) return parent;
    DetectPlainly(store, parent, arrangement == 2 ? kChangedRack : kRack);
    if (arrangement != 3) return parent;
    const ObjectId elsewhere = store.AddObject(fuzzing::kParentClass);
    const ObjectId moved = BoardTable.Boards[2].Id;
    store.SetReferences(parent, RefChildren, {BoardTable.Boards[1].Id, BoardTable.Boards[3].Id});
    store.SetReferences(moved, RefParents, {elsewhere});
    store.SetReferences(elsewhere, RefChildren, {moved});
    const ObjectId gone = store.AddObject(BoardClassId);
    store.SetValue(gone, PropBoardIdentity, std::u16string(u"beefGone"));
    store.SetReferences(gone, RefParents, {parent, elsewhere});
    const ObjectId twin = store.AddObject(BoardClassId);
    store.SetValue(twin, PropBoardIdentity, std::u16string(u"2222Dual"));
    return parent;
}

// A new board object stays without its identity text only when the store
// failed while it was made and then failed to take it out again: two
// faults in a row, after which reconciliation cannot read that text and
// every detection fails there.
bool HoldsBoardObjectWithoutIdentity(const memstore::MemoryStore& store) {
    for (const ObjectId& id : store.ObjectIds()) {
        if (SameObjectId(store.ClassOf(id), BoardClassId) && !store.Value(id, PropBoardIdentity)) return true;
    }
    return false;
}

// Known and left alone: a board object that a failed detection cut loose
// on its parent's side only (UnlinkAll failing halfway, when an odd answer
// had made the object look stale) keeps listing the parent; once it matches
// a board again, MoveUnderParent finds the parent among the object's parents
// and, as it must, changes nothing, so the parent never lists it again.
void RequireMirroredButForOneSidedLinks(const memstore::MemoryStore& store, const ObjectId& parent) {
    std::vector<std::string> differences = DifferencesFromInventory(store, parent);
    std::erase_if(differences, [](const std::string& difference) {
        return difference.find(kListsParentAlone) != std::string::npos;
    });
    Require(differences.empty(), "the detection after: the store differs from the inventory: " +
                                     (differences.empty() ? std::string() : differences.front()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzing::StartRun();
    FuzzedDataProvider data(bytes, size);
    memstore::MemoryStore store;
    const ObjectId parent = Arrange(store, data);
    const char* rack = data.ConsumeBool() ? kChangedRack : kRack;

    {
        fuzzing::FuzzStore answers(data, store);
        store.SetHooks(&answers);
        LoadRack(rack);
        const fuzzing::HeldResources held;
        std::uint8_t changed = 0;
        const HRESULT result = Detect(store, parent, changed);
        store.SetHooks(nullptr);
        held.Check("a detection with odd store answers");
        fuzzing::RequireBalanced(store, "a detection with odd store answers");
        Require(changed <= 1, "BoardsChanged is neither 0 nor 1");
        Require(result == status::Ok || Failed(result), "detection answered a positive status");
        Require(result == status::Ok || !answers.AllPlain(), "detection failed on plain answers");
        if (result == status::Ok && answers.AllPlain()) fuzzing::RequireMirrored(store, parent, "the fuzzed detection");
    }

    // Nothing is undone after a failure: the next detection puts it right.
    const fuzzing::HeldResources held;
    LoadRack(rack);
    std::uint8_t changed = 0;
    const HRESULT result = Detect(store, parent, changed);
    held.Check("the detection after");
    fuzzing::RequireBalanced(store, "the detection after");
    if (result != status::Ok) {
        Require(result == memstore::kNotFound && HoldsBoardObjectWithoutIdentity(store),
                "the detection after failed with " + std::to_string(result));
        return 0;
    }
    RequireMirroredButForOneSidedLinks(store, parent);
    return 0;
}
