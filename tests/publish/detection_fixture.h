// Detection through the module's real export, against the in-memory store
// and the simulated driver: a rack of built-in ports and three boards, the
// host's parent object, and reading back what was published.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "simserial_client.h"
#include "serialkiv/identifiers.h"
#include "support/host_parent_class.h"
#include "support/simulated_driver_fixture.h"
#include "support/store_fixture.h"
#include "support/store_objects.h"

// Built-in COM1 and COM2; "Quad RS-232" in chassis 1, slot 3 on COM3 to
// COM6; "Octal RS-232" in chassis 2, slot 0 on COM7 and COM8; "Dual RS-485"
// with only a serial number on COM12 and COM13.
inline nlohmann::json RealisticRack() {
    const nlohmann::json fifos = {{"ForceFifoEnable", 1}, {"FifoRxMin", 1},    {"FifoRxMax", 128},
                                  {"FifoRxDefault", 32},  {"RxFIFO", 64},      {"FifoTxMin", 2},
                                  {"FifoTxMax", 127},     {"FifoTxDefault", 16}, {"TxFIFO", 8},
                                  {"TransceiverMode", 0}, {"MaxBaudRate", 921600}};
    nlohmann::json quad = {{"UniqueId", 0x1234},  {"KIV_Name", "Quad RS-232"}, {"BusType", "pci"},
                           {"NumberOfPorts", 4},  {"SerialNumber", 0xABCDEF},  {"SlotNumber", 3},
                           {"ChassisNumber", 1},  {"Standard", "RS-232"},      {"Isolation", "None"}};
    quad.update(fifos);
    nlohmann::json octal = {{"UniqueId", 0xBEEF}, {"KIV_Name", "Octal RS-232"}, {"BusType", "PCIe"},
                            {"NumberOfPorts", 2}, {"SlotNumber", 0},            {"ChassisNumber", 2}};
    octal.update(fifos);
    nlohmann::json dual = {{"UniqueId", 0x2222},     {"KIV_Name", "Dual RS-485"}, {"NumberOfPorts", 2},
                           {"SerialNumber", 0x1A},   {"Standard", "RS-485"},      {"Isolation", "2 kV"},
                           {"TransceiverMode", 1}};
    return {
        {"builtInPorts",
         {RackPort(1, {{"MaxBaudRate", 115200}, {"VYPortNumber", "Port1"}, {"RxFIFO", 14}}), RackPort(2)}},
        {"boards",
         {RackBoard(quad, {RackPort(3, {{"VYPortNumber", "Port1"}}), RackPort(4, {{"VYPortNumber", "Port2"}}),
                           RackPort(5, {{"VYPortNumber", "Port3"}}),
                           RackPort(6, {{"VYPortNumber", "Port4"}, {"FifoRxMin", nullptr}})}),
          RackBoard(octal, {RackPort(7, {{"VYPortNumber", "Port1"}}), RackPort(8, {{"VYPortNumber", ""}})}),
          RackBoard(dual, {RackPort(12, {{"VYPortNumber", "Port1"}}), RackPort(13, {{"VYPortNumber", "Port2"}})})}},
    };
}

inline constexpr unsigned kRealisticPorts = 10;
inline constexpr unsigned kRealisticBoards = 3;

// The rack's board `index` (0 for the quad board), for editing.
inline nlohmann::json& RackBoardAttributes(nlohmann::json& rack, unsigned index) {
    return rack["boards"][index]["attributes"];
}

inline std::u16string operator""_w(const char16_t* text, std::size_t length) { return {text, length}; }

class DetectionTest : public StoreTest {
protected:
    // Describes the rack afresh (the driver's log and load counts start
    // again) and runs one detection.
    HRESULT Detect(const nlohmann::json& rack) {
        simserial::LoadRack(rack);
        changed = 0xAA;
        return ModuleUnderTest().exports().detectBoards(store.Storage(), store.Object(parent), &changed);
    }

    std::vector<ObjectId> Ports() const { return ObjectsOf(store, PortClassId); }
    std::vector<ObjectId> Boards() const { return ObjectsOf(store, BoardClassId); }

    std::u16string Text(const ObjectId& id, PropertyId property) const {
        const auto value = store.Value(id, property);
        const auto* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
        return text ? *text : u"(no text)"_w;
    }
    std::vector<std::u16string> Texts(const std::vector<ObjectId>& ids, PropertyId property) const {
        std::vector<std::u16string> texts;
        for (const ObjectId& id : ids) texts.push_back(Text(id, property));
        return texts;
    }

    // An existing board object as an earlier detection left it.
    ObjectId AddBoardObject(const std::u16string& identity) {
        const ObjectId id = store.AddObject(BoardClassId);
        store.SetValue(id, PropBoardIdentity, identity);
        return id;
    }
    // Both sides of a link, without going through the recorder.
    void Link(const ObjectId& above, const ObjectId& below) {
        std::vector<ObjectId> children = store.References(above, RefChildren);
        children.push_back(below);
        store.SetReferences(above, RefChildren, children);
        std::vector<ObjectId> parents = store.References(below, RefParents);
        parents.push_back(above);
        store.SetReferences(below, RefParents, parents);
    }
    std::vector<ObjectId> Children(const ObjectId& id) const { return store.References(id, RefChildren); }
    std::vector<ObjectId> Parents(const ObjectId& id) const { return store.References(id, RefParents); }

    // The status calls of one method, in order.
    std::vector<CallSummary> CallsOf(memstore::StoreMethod method) const {
        std::vector<CallSummary> calls;
        for (const CallSummary& call : Summaries()) {
            if (call.method == method) calls.push_back(call);
        }
        return calls;
    }

    ObjectId parent = store.AddObject(kHostParentClass);
    std::uint8_t changed = 0xAA;
};
