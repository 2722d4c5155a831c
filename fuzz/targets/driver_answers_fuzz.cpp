// Detection under any answers of the serial driver: two detections in a
// row into one store, the second over what the first left in the inventory
// and the store.
#include <string>

#include "inventory/inventory_tables.h"
#include "memory_store.h"
#include "serialkiv/serial_driver.h"
#include "serialkiv/serialkiv.h"
#include "support/fuzz_checks.h"
#include "support/fuzz_driver.h"
#include "support/store_mirror.h"

namespace {

using fuzzing::DriverExchange;
using fuzzing::Require;
using fuzzing::Violated;

// Success alone is not enough: the length must have been written too, and must equal the size of
// the whole presence map. CheckAgainstAnswers reads list.map only once this holds.
bool PortListAccepted(const DriverExchange& list) {
    return list.succeeded && list.wroteLength && list.reportedLength == SK_SERIAL_PRESENCE_MAP_SIZE;
}

// A port's board is the one of the unique identifier that the driver
// reported for that port.
void CheckBoardOf(unsigned com, const std::vector<DriverExchange>& exchanges) {
    const PortRecord& port = PortTable[com];
    if (port.Board == nullptr) return;
    // The first exchange that asked this port for its UniqueId decides, and the loop ends there.
    for (const DriverExchange& exchange : exchanges) {
        if (exchange.resource != port.Name || exchange.attribute != "UniqueId") continue;
        Require(exchange.succeeded, std::string(port.Name) + " has a board without a readable unique identifier");
        Require(port.Board->UniqueId == exchange.value, std::string(port.Name) + " linked to another board");
        return;
    }
    Violated(std::string(port.Name) + " has a board but its unique identifier was never asked for");
}

void CheckAgainstAnswers(HRESULT result, const std::vector<DriverExchange>& exchanges) {
    Require(result == status::Ok || result == status::Fail, "detection answered an unexpected status");
    Require(!exchanges.empty() && exchanges.front().code == SK_SERIAL_REQUEST_LIST_PORTS &&
                !exchanges.front().hasResource,
            "the port list is not the first request");
    const DriverExchange& list = exchanges.front();
    if (!PortListAccepted(list)) {
        // The size of 1 proves that detection stopped at the refusal and sent no attribute request
        // after it.
        Require(result == status::Fail && exchanges.size() == 1, "a refused port list did not end the detection");
        Require(BoardTable.Count == 0, "a refused port list left boards counted");
        return;
    }
    // A detection that failed after an accepted list is held to nothing further here, since its
    // inventory may be half built.
    if (result != status::Ok) return;
    for (unsigned com = 1; com <= kHighestComNumber; ++com) {
        // The map counts from 0 and PortTable from 1, so COM3 is map[2] and PortTable[3].
        const bool present = list.map[com - 1] != 0;
        Require(present == (PortTable[com].Name[0] != '\0'), "COM" + std::to_string(com) + " presence differs");
        if (present) CheckBoardOf(com, exchanges);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzing::StartRun();
    FuzzedDataProvider data(bytes, size);
    memstore::MemoryStore store;
    const ObjectId parent = store.AddObject(fuzzing::kParentClass);
    // Both rounds draw on the same data, so the second continues in the input where the first
    // stopped.
    for (int round = 0; round < 2; ++round) {
        const fuzzing::HeldResources held;
        const fuzzing::FuzzDriver driver(data);
        // 0xAA is neither 0 nor 1, so a detection that leaves the flag unwritten fails the check
        // below.
        std::uint8_t changed = 0xAA;
        const HRESULT result = SerialKiv_DetectBoards(store.Storage(), store.Object(parent), &changed);
        held.Check("detection");
        fuzzing::RequireBalanced(store, "detection");
        Require(changed <= 1, "BoardsChanged is neither 0 nor 1");
        fuzzing::CheckInventory();
        CheckAgainstAnswers(result, driver.Exchanges());
        // The store has to match the inventory only after a detection that reported Ok.
        if (result == status::Ok) fuzzing::RequireMirrored(store, parent, "detection");
    }
    return 0;
}
