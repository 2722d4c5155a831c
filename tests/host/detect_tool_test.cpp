/*
 * Runs the tool's detect command as a process on example racks and checks what it reports. Most
 * tests parse the JSON result, while two read the text form to pin its layout and order. BoardIds
 * and PortNames reduce parts of a result to plain string lists, so that whole lists, order
 * included, can be compared. Tests about lasting identity run detect twice on one store file: the
 * first run creates the objects and the second has to find them again. The fixture gives every
 * test its own scratch folder, so no store carries over between tests.
 */
#include <set>

#include <gmock/gmock.h>

#include "host_tool_fixture.h"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The class identifier that parent objects carry in the store file; it is used to count them
// there.
constexpr const char* kParentClass = "{70FF49DB-58AD-4728-BF1A-D4ABD5C7F8A8}";

// Keeps the order of the result. A missing key throws from at(), which fails the test instead of
// yielding a shorter list.
std::vector<std::string> BoardIds(const json& result) {
    std::vector<std::string> ids;
    for (const json& board : result.at("boards")) ids.push_back(board.at("id"));
    return ids;
}

// Takes the port array itself, so it serves a board's "ports" and the result's "portsOnNoBoard"
// alike.
std::vector<std::string> PortNames(const json& ports) {
    std::vector<std::string> names;
    for (const json& port : ports) names.push_back(port.at("name"));
    return names;
}

using DetectTool = HostToolTest;

TEST_F(DetectTool, RunsOnOneStoreFileBuildOnEachOther) {
    const std::string store = Scratch("lab.json");
    const json first = RunJson({"detect", Example("lab-rack.json"), "--store", store});
    const json second = RunJson({"detect", Example("lab-rack.json"), "--store", store});

    EXPECT_TRUE(first.at("boardsChanged").get<bool>());
    EXPECT_FALSE(second.at("boardsChanged").get<bool>());
    // Fatal, because the checks below index boards 0 and 1.
    ASSERT_EQ(BoardIds(first).size(), 2u);
    EXPECT_EQ(BoardIds(second), BoardIds(first));
    EXPECT_EQ(second.at("parent").at("id"), first.at("parent").at("id"));
    EXPECT_EQ(PortNames(second.at("boards")[0].at("ports")), (std::vector<std::string>{"COM3", "COM4", "COM5", "COM6"}));
    // COM9 comes before COM10: the order is by number, since sorting the names as text would put
    // COM10 first.
    EXPECT_EQ(PortNames(second.at("boards")[1].at("ports")), (std::vector<std::string>{"COM9", "COM10"}));
    EXPECT_EQ(PortNames(second.at("portsOnNoBoard")), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(second.at("statusName"), "S_OK");

    // The parent lives in the file, so the next run finds the same one.
    const json saved = json::parse(FileBytes(store));
    std::size_t parents = 0;
    // The conditional turns the comparison into 1 or 0, so the sum is the number of parent objects
    // after both runs.
    for (const json& object : saved.at("objects")) parents += object.at("class") == kParentClass ? 1 : 0;
    EXPECT_EQ(parents, 1u);
}

TEST_F(DetectTool, ShowsTheStoreAsATreeWithPropertyNames) {
    const ToolRun run = Run({"detect", Example("lab-rack.json")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& out = run.out;
    const std::size_t parent = out.find("Parent {");
    const std::size_t board = out.find("  Board 1 {");
    const std::size_t port = out.find("    Port COM3 {");
    const std::size_t loose = out.find("Ports on no board\n  Port COM1 {");
    // find gives npos, the largest value, for a missing text. A missing parent, board or port
    // therefore fails one of these three comparisons, as nothing is greater than npos. A missing
    // last text would pass them, so it has its own check below.
    EXPECT_LT(parent, board);
    EXPECT_LT(board, port);
    EXPECT_LT(port, loose);
    EXPECT_NE(loose, std::string::npos) << out;
    EXPECT_THAT(out, HasSubstr("\"Quad RS-232 (Chassis 1, Slot 3)\"\n"));
    EXPECT_THAT(out, HasSubstr("SerialNumber 11259375  SlotNumber 3  NumberOfPorts 4"));
    EXPECT_THAT(out, HasSubstr("RxFifo 32"));
    EXPECT_THAT(out, HasSubstr("TransceiverMode 0xFFFFFFFF"));  // COM6 does not report it
    EXPECT_TRUE(out.ends_with("Boards changed: yes\nStatus: 0x00000000 S_OK\n")) << out;
}

TEST_F(DetectTool, TraceListsDriverRequestsAndStoreCallsInOrder) {
    const json result = RunJson({"detect", Example("lab-rack.json"), "--trace"});
    const json& trace = result.at("trace");
    ASSERT_GT(trace.size(), 2u);
    EXPECT_EQ(trace.front().at("request"), "ListPorts");

    // Every driver request comes before the detection's first store call,
    // and the storage reference is the last thing released.
    std::size_t requests = 0, firstStoreCall = trace.size(), lastRequest = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].at("source") == "driver") {
            ++requests;
            lastRequest = i;
        } else if (firstStoreCall == trace.size()) {
            firstStoreCall = i;
        }
    }
    EXPECT_LT(lastRequest, firstStoreCall);
    EXPECT_EQ(trace.back().at("method"), "Release");
    EXPECT_EQ(trace.back().at("target"), "storage");

    bool wroteName = false;
    // value() with a default is used because entries differ in their keys; at() would throw on an
    // entry without a method or property.
    for (const json& entry : trace)
        wroteName = wroteName || (entry.value("method", "") == "SetString" && entry.value("property", "") == "PortName" &&
                                  entry.value("arguments", "") == "= \"COM3\"");
    EXPECT_TRUE(wroteName);
    // The port list, fifteen attributes of each of the eight ports, the
    // "UniqueId" of the six board ports, seven attributes of each board.
    EXPECT_EQ(requests, 1u + 8 * 15 + 6 + 2 * 7);
}

TEST_F(DetectTool, TextTraceComesBeforeTheTree) {
    const ToolRun run = Run({"detect", Example("lab-rack.json"), "-t"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Trace:\n  driver #1 ListPorts -> COM1-COM6, COM9-COM10 (length 256)\n"))
        << run.out.substr(0, 200);
    EXPECT_THAT(run.out, HasSubstr("  store  SetU32 {"));
    EXPECT_LT(run.out.find("  store  Release storage -> count 0\n"), run.out.find("Parent {"));
}

// Boards named beyond ASCII keep their objects from one detection to the
// next. Natively the tool runs in the user's locale, so that a UTF-8 one
// publishes the names; under Windows the C runtime's default locale widens
// each byte alone.
TEST_F(DetectTool, BoardsNamedBeyondAsciiKeepTheirObjects) {
    std::string rack = FileBytes(Example("lab-rack.json"));
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"Quad RS-232\"", "\"Z\u00FCrich\""},
                                   std::pair<std::string, std::string>{"\"Dual RS-485\"", "\"Gen\u00E8ve\""}}) {
        // Fatal, because replace throws when given npos as its position. The quotes belong to the
        // search text, so a whole JSON string is exchanged and not part of a longer one.
        ASSERT_NE(rack.find(from), std::string::npos);
        rack.replace(rack.find(from), from.size(), to);
    }
    const std::string rackFile = WriteScratch("accents.json", rack);
    const std::string store = Scratch("accents-store.json");
    // Both runs go through this one lambda, so they share the rack, the store and the locale, and
    // a difference between them can come only from what the first run stored.
    const auto detect = [&] {
#if defined(_WIN32)
        return Run({"detect", rackFile, "--store", store, "--json"});
#else
        return RunToolWith({"LC_ALL=C.UTF-8"}, {"detect", rackFile, "--store", store, "--json"}, scratch_);
#endif
    };
    const ToolRun first = detect();
    const ToolRun second = detect();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_FALSE(second.Json().at("boardsChanged").get<bool>());
    EXPECT_EQ(BoardIds(second.Json()), BoardIds(first.Json()));
    EXPECT_EQ(PortNames(second.Json().at("boards")[0].at("ports")), (std::vector<std::string>{"COM3", "COM4", "COM5", "COM6"}));
    EXPECT_EQ(PortNames(second.Json().at("boards")[1].at("ports")), (std::vector<std::string>{"COM9", "COM10"}));
#if !defined(_WIN32)
    // The tool appends the slot or the serial number to the name from the rack, so the accented
    // part must come through intact in front of the suffix.
    EXPECT_EQ(second.Json().at("boards")[0].at("properties").at("BoardName"), "Z\u00FCrich (Chassis 1, Slot 3)");
    EXPECT_EQ(second.Json().at("boards")[1].at("properties").at("BoardName"), "Gen\u00E8ve (SN:1A)");
#endif
}

TEST_F(DetectTool, AFullRackOf256Ports) {
    const json result = RunJson({"detect", Example("full-rack.json")});
    ASSERT_EQ(result.at("boards").size(), 16u);
    std::size_t ports = 0;
    for (const json& board : result.at("boards")) ports += board.at("ports").size();
    // The total over 16 boards; with the last port of the last board being COM256, numbering must
    // reach the full 256.
    EXPECT_EQ(ports, 256u);
    EXPECT_TRUE(result.at("portsOnNoBoard").empty());
    EXPECT_EQ(result.at("boards")[15].at("ports")[15].at("name"), "COM256");
}

TEST_F(DetectTool, EveryUartTypeAndStandard) {
    const json result = RunJson({"detect", Example("uart-types.json")});
    // A set drops repeated names, so the size below counts distinct board names rather than
    // boards.
    std::set<std::string> kinds;
    for (const json& board : result.at("boards")) kinds.insert(board.at("properties").at("BoardName").get<std::string>());
    EXPECT_EQ(kinds.size(), 6u);
    EXPECT_EQ(PortNames(result.at("portsOnNoBoard")), std::vector<std::string>{"COM1"});
}

}  // namespace
