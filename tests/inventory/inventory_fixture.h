// Enumeration through the module's own channel on the simulated driver,
// starting from an empty inventory.
#pragma once

#include <cstring>

#include "inventory/inventory_tables.h"
#include "inventory/port_enumeration.h"
#include "support/simulated_driver_fixture.h"

class InventoryTest : public SimulatedDriverTest {
protected:
    void SetUp() override {
        std::memset(PortTable, 0, sizeof PortTable);
        std::memset(&BoardTable, 0, sizeof BoardTable);
    }

    HRESULT Enumerate(const nlohmann::json& rack) {
        Open(rack);
        if (HasFatalFailure()) return status::Pointer;
        return EnumeratePorts(channel);
    }

    static BoardRecord* Board(unsigned number) { return &BoardTable.Boards[number]; }
};

// A board with one port of the same number as its "UniqueId".
inline nlohmann::json BoardOnItsOwnPort(unsigned com, nlohmann::json attributes) {
    attributes["UniqueId"] = com;
    return RackBoard(std::move(attributes), {RackPort(com)});
}
