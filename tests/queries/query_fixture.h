// Queries asked after a detection of a described rack on the simulated
// serial driver.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "inventory/board_display_names.h"
#include "inventory/inventory_tables.h"
#include "inventory/port_enumeration.h"
#include "module_loader.h"
#include "simserial_client.h"
#include "support/simulated_driver_fixture.h"

// The identifier of the board object that a detection gave the board of
// this "UniqueId".
inline ObjectId BoardObjectId(U32 uniqueId) {
    return {uniqueId, 0xB0A4, 0x0D0B, {0x1E, 0xC7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
}

// The query functions that read the inventory which Detect fills.
//
// Detection is not exported yet: Detect runs its inventory half on the
// statically linked core (enumeration and display names) and writes each
// board's object identifier as publication does, so the queries are the
// core's too, reading the same tables. Once the module detects, this and
// Detect become the module's export and a real detection.
class QueryTest : public ::testing::Test {
protected:
    static HRESULT Detect(const nlohmann::json& rack) {
        simserial::LoadRack(rack);
        DriverChannel channel;
        if (const HRESULT opened = OpenDriverChannel(channel); Failed(opened)) return opened;
        const DriverChannelCloser closer(channel);
        if (const HRESULT enumerated = EnumeratePorts(channel); Failed(enumerated)) return enumerated;
        BuildBoardDisplayNames();
        for (U32 i = 1; i <= BoardTable.Count; ++i)
            BoardTable.Boards[i].Id = BoardObjectId(BoardTable.Boards[i].UniqueId);
        return status::Ok;
    }

    static const ModuleExports& Queries() {
        static const ModuleExports core = [] {
            ModuleExports exports;
            exports.portFindBoard = &SerialKiv_PortFindBoard;
            exports.portGetInfo = &SerialKiv_PortGetInfo;
            exports.isSecondBoardGreater = &SerialKiv_IsSecondBoardGreater;
            exports.isSecondPortGreater = &SerialKiv_IsSecondPortGreater;
            return exports;
        }();
        return core;
    }
};
