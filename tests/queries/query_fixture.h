// Queries asked of the module after a real detection of a described rack on
// the simulated serial driver, published into an in-memory store.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "memory_store.h"
#include "simserial_client.h"
#include "serialkiv/identifiers.h"
#include "support/module_fixture.h"
#include "support/simulated_driver_fixture.h"

// The identifier of the board object that the last detection gave the board
// of this "UniqueId"; an identifier of no board object for any other.
inline std::map<U32, ObjectId>& BoardObjectIds() {
    static std::map<U32, ObjectId> ids;
    return ids;
}

inline ObjectId BoardObjectId(U32 uniqueId) {
    const auto found = BoardObjectIds().find(uniqueId);
    if (found != BoardObjectIds().end()) return found->second;
    return {0x0B0A4D00, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
}

class QueryTest : public ::testing::Test {
protected:
    // One store for the whole program, as a host keeps its store between
    // detections; the module's inventory is the module's own anyway.
    static memstore::MemoryStore& Store() {
        static memstore::MemoryStore store;
        return store;
    }

    static HRESULT Detect(const nlohmann::json& rack) {
        simserial::LoadRack(rack);
        static const ObjectId parent = Store().AddObject(ObjectId{0x7A7E4700, 0, 0, {}});
        std::uint8_t changed = 0;
        const HRESULT detected =
            ModuleUnderTest().exports().detectBoards(Store().Storage(), Store().Object(parent), &changed);
        if (detected == status::Ok) RememberBoardObjects(rack);
        return detected;
    }

    static const ModuleExports& Queries() { return ModuleUnderTest().exports(); }

private:
    // Names each described board's object by the identity text that
    // publication wrote on it: the unique identifier in hexadecimal, then
    // the board's name.
    static void RememberBoardObjects(const nlohmann::json& rack) {
        BoardObjectIds().clear();
        if (!rack.contains("boards")) return;
        for (const nlohmann::json& board : rack["boards"]) {
            const nlohmann::json& attributes = board["attributes"];
            const U32 uniqueId = attributes["UniqueId"].get<U32>();
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(uniqueId));
            const std::string name = attributes.value("KIV_Name", std::string("Built-In"));
            std::u16string identity;
            for (char c : std::string(hex) + name) identity += static_cast<char16_t>(c);
            for (const ObjectId& id : Store().ObjectIds()) {
                const auto text = Store().Value(id, PropBoardIdentity);
                if (text && *text == memstore::PropertyValue(identity)) BoardObjectIds()[uniqueId] = id;
            }
        }
    }
};
