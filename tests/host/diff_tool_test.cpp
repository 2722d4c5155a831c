// diff as a person or a script runs it: two racks or two store files, the
// difference as text or JSON, and its exit statuses (same and different as diff(1)).
#include <gmock/gmock.h>

#include "host_tool_fixture.h"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The lab rack with its second board renamed and a refused read on COM4.
constexpr const char* kChangedRack = R"({
  "builtInPorts": [{"com": 1}, {"com": 2}],
  "boards": [
    {"attributes": {"UniqueId": 4660, "KIV_Name": "Quad", "SlotNumber": 3, "RxFIFO": 32},
     "ports": [{"com": 3}, {"com": 4, "attributes": {"RxFIFO": null}}]},
    {"attributes": {"UniqueId": 8738, "KIV_Name": "Duo", "SerialNumber": 26}, "ports": [{"com": 9}]}
  ]
})";

class DiffTool : public HostToolTest {
protected:
    void SetUp() override {
        HostToolTest::SetUp();
        rack_ = WriteScratch("rack.json", R"({
          "builtInPorts": [{"com": 1}, {"com": 2}],
          "boards": [
            {"attributes": {"UniqueId": 4660, "KIV_Name": "Quad", "SlotNumber": 3, "RxFIFO": 32},
             "ports": [{"com": 3}, {"com": 4}]},
            {"attributes": {"UniqueId": 8738, "KIV_Name": "Dual", "SerialNumber": 26}, "ports": [{"com": 9}]}
          ]
        })");
        changed_ = WriteScratch("changed.json", kChangedRack);
    }

    // The store file that a detection of `rack` leaves.
    std::string StoreOf(const std::string& rack, const std::string& name) const {
        const std::string store = Scratch(name);
        EXPECT_EQ(Run({"detect", rack, "--store", store}).exitCode, 0);
        return store;
    }

    std::string rack_;
    std::string changed_;
};

TEST_F(DiffTool, ExitsZeroWhenAlikeAndOneWhenTheyDiffer) {
    const std::string store = StoreOf(rack_, "before.json");
    const std::string changedStore = StoreOf(changed_, "after.json");
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        int exitCode;
        std::string out;
    };
    const Case cases[] = {
        {"a rack and itself", rack_, rack_, 0, "No differences.\n"},
        {"a store and itself", store, store, 0, "No differences.\n"},
        {"two racks", rack_, changed_, 1,
         "board renamed: 2222Dual -> 2222Duo\n"
         "  BoardName: \"Dual (SN:1A)\" -> \"Duo (SN:1A)\"\n"
         "  KIV_Name: \"Dual\" -> \"Duo\"\n"
         "port changed: COM4 (on 1234Quad)\n"
         "  RxFIFO: 32 -> null (a refused read appeared)\n"
         "Differences: 1 board, 1 port.\n"},
        {"the stores of their detections", store, changedStore, 1,
         "board renamed: 2222Dual -> 2222Duo\n"
         "  BoardName: \"Dual (SN:1A)\" -> \"Duo (SN:1A)\"\n"
         "  BoardIdentity: \"2222Dual\" -> \"2222Duo\"\n"
         "port changed: COM4\n"
         "  RxFifo: 32 -> 0xFFFFFFFF (a refused read appeared)\n"
         "object changed: parent {00000001-0000-0000-806D-656D73746F72}\n"
         "  Children: [board 1234Quad, board 2222Dual] -> [board 1234Quad, board 2222Duo]\n"
         "Differences: 1 board, 1 port, 1 other object.\n"},
    };
    for (const Case& test : cases) {
        const ToolRun run = Run({"diff", test.first, test.second});
        EXPECT_EQ(run.exitCode, test.exitCode) << test.name << ": " << run.err;
        EXPECT_EQ(run.out, test.out) << test.name;
        EXPECT_EQ(run.err, "") << test.name;
    }
}

TEST_F(DiffTool, JsonCarriesTheDifferenceAndTheStatus) {
    const ToolRun run = Run({"diff", rack_, changed_, "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const json result = run.Json();
    EXPECT_EQ(result["command"], "diff");
    EXPECT_EQ(result["statusName"], "S_OK");
    EXPECT_EQ(result["inputs"], "racks");
    EXPECT_EQ(result["equal"], false);
    EXPECT_EQ(result["boards"][0]["change"], "renamed");
    EXPECT_EQ(result["ports"][0], json::parse(R"({"change": "changed", "port": "COM4", "boardBefore": "1234Quad",
        "boardAfter": "1234Quad", "values": [{"name": "RxFIFO", "before": 32, "after": null, "refusal": "appeared"}]})"));

    const std::string store = StoreOf(rack_, "store.json");
    const ToolRun same = Run({"diff", store, store, "--json"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.Json()["inputs"], "stores");
    EXPECT_EQ(same.Json()["equal"], true);
}

TEST_F(DiffTool, RefusesWhatItCannotCompareAsBadInput) {
    const std::string store = StoreOf(rack_, "store.json");
    const std::string storeText = FileBytes(store);
    const std::string truncated = WriteScratch("truncated.json", storeText.substr(0, storeText.size() / 2));
    const std::string neither = WriteScratch("neither.json", R"({"objects": []})");
    const std::string list = WriteScratch("list.json", "[1, 2]");
    const std::string badRack = WriteScratch("bad-rack.json", R"({"boards": [{"ports": []}]})");
    const std::string badStore = WriteScratch("bad-store.json", R"({"format": "serialkiv-memstore", "version": 2, "objects": []})");
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        std::string message;
    };
    const Case cases[] = {
        {"a rack and a store", rack_, store,
         "serialkiv-host: diff: " + rack_ + " is a rack description and " + store +
             " is a store file: only two of one kind can be compared"},
        {"a truncated store", store, truncated, "serialkiv-host: diff: " + truncated + ": line "},
        {"an object of neither kind", rack_, neither,
         "serialkiv-host: diff: " + neither + ": neither a rack description (an object of \"boards\", \"builtInPorts\" and "
                                             "\"driver\") nor a store file (\"format\": \"serialkiv-memstore\")"},
        {"no object at all", list, rack_, "serialkiv-host: diff: " + list + ": neither a rack description"},
        {"a rack that is not valid", badRack, rack_,
         "serialkiv-host: diff: " + badRack + ": /boards/0/ports: a board carries at least one port"},
        {"a store that is not valid", store, badStore, "serialkiv-host: diff: " + badStore + ": /version: must be 1"},
        {"a file that is not there", rack_, Scratch("missing.json"), "serialkiv-host: diff: " + Scratch("missing.json") + ": "},
    };
    for (const Case& test : cases) {
        const ToolRun run = Run({"diff", test.first, test.second});
        EXPECT_EQ(run.exitCode, 3) << test.name;
        EXPECT_EQ(run.out, "") << test.name;
        EXPECT_THAT(OneLine(run.err), StartsWith(test.message)) << test.name;
    }
}

}  // namespace
