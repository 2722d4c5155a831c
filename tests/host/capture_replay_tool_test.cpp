// A capture of the installed driver, installed in its place, must answer a
// host as the machine did: detection, settings import and apply leave the
// same store and get the same driver answers and statuses, for racks whose
// faults belong to a port and an attribute. These tests change the
// driver's folder that every test program shares, so they run alone.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"
#include "read_attributes.h"
#include "support/installed_rack.h"

namespace {

using nlohmann::json;

// These are the driver's own spellings, which differ in case from the properties that apply takes:
// RxFIFO here, RxFifo on the command line. Each entry yields one rack in which COM3 refuses just
// that attribute.
const char* const kSettableAttributes[] = {"ForceFifoEnable", "RxFIFO", "TxFIFO", "TransceiverMode"};

// What a host got from the installed driver on one port.
struct Observed {
    json detection;
    std::string detectedStore;
    // Both exit codes start at -1, so a run that was never made cannot pass for a success.
    int importExit = -1;
    json import;
    int applyExit = -1;
    json apply;
    std::string appliedStore;
};

class CaptureReplayTool : public HostToolTest {
protected:
    void TearDown() override {
        // Done in TearDown, not at the end of the test, because gtest still calls it when an
        // ASSERT has ended the test early.
        RemoveInstalledRack();
        HostToolTest::TearDown();
    }

    // A run's JSON without the names of the files it was given.
    static json WithoutFiles(const ToolRun& run) {
        // A run that printed nothing becomes an empty object, so a failed run can still be
        // compared instead of throwing in the parser.
        json result = json::parse(run.out.empty() ? "{}" : run.out);
        // The store's path contains the round's name, so these entries would differ between
        // machine and replay even when the answers agree.
        result.erase("rack");
        result.erase("store");
        return result;
    }

    // The round only names the store file; the three runs and their order are the same for both
    // rounds. Detect must succeed, while import and apply may be refused by the rack, so their
    // exit codes are recorded instead of checked.
    Observed Observe(const std::string& port, const std::string& round) const {
        const std::string store = Scratch(round + "-store.json");
        Observed seen;
        const ToolRun detect = Run({"detect", "--installed-driver", "--store", store, "--json", "--trace"});
        EXPECT_EQ(detect.exitCode, 0) << detect.err;
        seen.detection = WithoutFiles(detect);
        // Read before apply runs, because apply is given the same file and may rewrite it.
        seen.detectedStore = FileBytes(store);
        const ToolRun import = Run({"import", "--installed-driver", port, "--force-fifo", "1", "--tx-fifo", "2",
                                    "--rx-fifo", "1", "--mode", "2", "--json"});
        seen.importExit = import.exitCode;
        seen.import = WithoutFiles(import);
        // The settings cover all of kSettableAttributes, so whichever one a rack refuses, apply
        // asks for it.
        const ToolRun apply = Run({"apply", "--installed-driver", port, "TransceiverMode=1", "RxFifo=16", "TxFifo=8",
                                   "ForceFifoEnable=1", "--store", store, "--json", "--trace"});
        seen.applyExit = apply.exitCode;
        seen.apply = WithoutFiles(apply);
        seen.appliedStore = FileBytes(store);
        return seen;
    }

    void Install(const std::string& rack) const {
        const ToolRun install = Run({"install-driver", rack});
        ASSERT_EQ(install.exitCode, 0) << install.err;
    }
};

struct ReplayCase {
    std::string name;
    json rack;
    std::string port;
};

std::vector<ReplayCase> ReplayCases() {
    json allRefused = json::object();
    // A null value marks an attribute that the driver refuses to answer.
    for (const char* name : kReadAttributes) allRefused[name] = nullptr;
    // Awkward values on purpose: a number among the texts, a 70-character name, a value given as
    // bytes and an empty text.
    const json boardTexts = {{"UniqueId", 7},
                             {"KIV_Name", std::string(70, 'K')},
                             {"BusType", {{"bytes", "70ff6369"}}},
                             {"Standard", "RS-485"},
                             {"Isolation", ""},
                             {"SerialControllerType", "Oxford16c954"},
                             {"VYPortNumber", "Port1"}};
    std::vector<ReplayCase> cases;
    cases.push_back({"a built-in port refusing every read", {{"builtInPorts", {{{"com", 1}, {"attributes", allRefused}}}}}, "COM1"});
    json boardPort = allRefused;
    // The port says nothing about these two, so only its board can supply them.
    boardPort.erase("UniqueId");
    boardPort.erase("KIV_Name");
    cases.push_back({"a board port refusing every read but its board's",
                     {{"boards", {{{"attributes", {{"UniqueId", 9}, {"KIV_Name", "Dual"}}},
                                   {"ports", {{{"com", 5}, {"attributes", boardPort}}, {{"com", 6}}}}}}}},
                     "COM5"});
    // Flipped before it is tested, so the first rack already gets false: ForceFifoEnable and
    // TxFIFO run without lengths, RxFIFO and TransceiverMode with them.
    bool reportsLength = true;
    for (const char* settable : kSettableAttributes) {
        // The board answers every read and COM3 alone refuses one attribute; COM4 beside it has no
        // entries of its own, so a capture that blamed the board would show up.
        json rack = {{"builtInPorts", {{{"com", 2}, {"attributes", EveryReadAnswered({{"Standard", "RS-485"}, {"KIV_Name", "Built-In"}})}}}},
                     {"boards", {{{"attributes", EveryReadAnswered(boardTexts)},
                                  {"ports", {{{"com", 3}, {"attributes", {{settable, nullptr}}}}, {{"com", 4}}}}}}}};
        // Every other rack, a driver that writes no lengths.
        if (!(reportsLength = !reportsLength)) rack["driver"] = {{"reportsLength", false}};
        cases.push_back({std::string("a board port refusing ") + settable, rack, "COM3"});
    }
    // Reads of the other kind are refused, and a text cannot be set.
    cases.push_back({"attributes of the other kind",
                     {{"builtInPorts", {{{"com", 8}, {"attributes", EveryReadAnswered({{"RxFIFO", "sixteen"}, {"Standard", 485},
                                                                               {"SerialControllerType", "16550"},
                                                                               {"KIV_Name", "Built-In"}})}}}}},
                     "COM8"});
    return cases;
}

TEST_F(CaptureReplayTool, TheReplayAnswersAsTheMachineDid) {
    std::vector<std::pair<std::string, std::string>> racks = {{"the lab rack", Example("lab-rack.json")}};
    // Runs parallel to racks, index by index. The lab rack's COM6 refuses TransceiverMode, so a
    // failing apply is compared too.
    std::vector<std::string> ports = {"COM6"};
    for (const ReplayCase& replay : ReplayCases()) {
        // The lab rack is already in the list, so the written files count from rack-1.json.
        racks.emplace_back(replay.name, WriteScratch("rack-" + std::to_string(racks.size()) + ".json", replay.rack.dump()));
        ports.push_back(replay.port);
    }
    for (std::size_t i = 0; i < racks.size(); ++i) {
        const auto& [name, rack] = racks[i];
        Install(rack);
        const Observed machine = Observe(ports[i], "machine");
        const std::string captured = Scratch("captured-" + std::to_string(i) + ".json");
        // Must run while the original rack is still installed, since the next Install puts the
        // capture in its place.
        const ToolRun capture = Run({"capture", "--installed-driver", "--output", captured});
        ASSERT_EQ(capture.exitCode, 0) << name << ": " << capture.err;
        Install(captured);
        const Observed replay = Observe(ports[i], "replay");
        EXPECT_EQ(replay.detection, machine.detection) << name;
        // Stores are compared byte for byte, so a difference in order or formatting fails as well
        // as one in values.
        EXPECT_EQ(replay.detectedStore, machine.detectedStore) << name;
        EXPECT_EQ(replay.importExit, machine.importExit) << name;
        EXPECT_EQ(replay.import, machine.import) << name;
        EXPECT_EQ(replay.applyExit, machine.applyExit) << name;
        EXPECT_EQ(replay.apply, machine.apply) << name;
        EXPECT_EQ(replay.appliedStore, machine.appliedStore) << name;
    }
}

}  // namespace
