// The queries, each after a detection in the tool's own process.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"

namespace {

using nlohmann::json;

using QueryTool = HostToolTest;

TEST_F(QueryTool, FindBoardNamesTheBoardObjectOfTheDetection) {
    const std::string store = Scratch("lab.json");
    const json detected = RunJson({"detect", Example("lab-rack.json"), "--store", store});
    const json found = RunJson({"find-board", Example("lab-rack.json"), "COM10", "--store", store});
    EXPECT_EQ(found.at("board"), detected.at("boards")[1].at("id"));
    EXPECT_EQ(found.at("boardClass"), "{4DA1AD69-3042-4997-84E7-72D17ADB7246}");
    EXPECT_EQ(found.at("boardName"), "Dual RS-485 (SN:1A)");
    EXPECT_FALSE(found.at("detection").at("boardsChanged").get<bool>());
}

TEST_F(QueryTool, FindBoardOfABuiltInPortFails) {
    const ToolRun run = Run({"find-board", Example("lab-rack.json"), "COM1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(OneLine(run.err), "serialkiv-host: SerialKiv_PortFindBoard failed: 0x80004005 E_FAIL");
}

TEST_F(QueryTool, PortInfoGivesBaudRateAndLabelWhenItFits) {
    const json info = RunJson({"port-info", Example("lab-rack.json"), "COM4"});
    EXPECT_EQ(info.at("maxBaudRate"), 921600);
    EXPECT_EQ(info.at("label"), "Port 2");

    const json tight = RunJson({"port-info", Example("lab-rack.json"), "COM4", "--label-size", "7"});
    EXPECT_EQ(tight.at("label"), "Port 2");
    const json small = RunJson({"port-info", Example("lab-rack.json"), "COM4", "--label-size=6"});
    EXPECT_FALSE(small.at("labelWritten").get<bool>());
    EXPECT_TRUE(small.at("label").is_null());
    EXPECT_EQ(small.at("maxBaudRate"), 921600);

    const json builtIn = RunJson({"port-info", Example("lab-rack.json"), "COM1"});
    EXPECT_EQ(builtIn.at("maxBaudRate"), 115200);
    EXPECT_EQ(builtIn.at("label"), "");
}

TEST_F(QueryTool, ComparePortsAndBoards) {
    const std::string rack = Example("lab-rack.json");
    EXPECT_TRUE(RunJson({"compare-ports", rack, "COM3", "COM10"}).at("secondGreater").get<bool>());
    EXPECT_FALSE(RunJson({"compare-ports", rack, "COM10", "COM3"}).at("secondGreater").get<bool>());
    // The module knows no port com3, and says false; the tool says why.
    const ToolRun lowerCase = Run({"compare-ports", rack, "com3", "COM10", "--json"});
    ASSERT_EQ(lowerCase.exitCode, 0) << lowerCase.err;
    EXPECT_FALSE(lowerCase.Json().at("secondGreater").get<bool>());
    EXPECT_EQ(lowerCase.err, "serialkiv-host: note: " + rack + " has no port com3; the module's answer follows\n");
    // Board 2 has no slot, so the boards go by unique identifier: 0x1234 and
    // 0x2222 share their upper half, and the lower halves count backwards.
    EXPECT_FALSE(RunJson({"compare-boards", rack, "1", "2"}).at("secondGreater").get<bool>());
    const json reverse = RunJson({"compare-boards", rack, "2", "1"});
    EXPECT_TRUE(reverse.at("secondGreater").get<bool>());
    EXPECT_EQ(reverse.at("answer"), 1);
}

TEST_F(QueryTool, CompareBoardsTakesObjectIdentifiers) {
    const std::string store = Scratch("lab.json");
    const json detected = RunJson({"detect", Example("lab-rack.json"), "--store", store});
    const std::string parent = detected.at("parent").at("id");
    const std::string board = detected.at("boards")[0].at("id");
    // The parent is no board the module knows: false either way.
    EXPECT_FALSE(RunJson({"compare-boards", Example("lab-rack.json"), parent, board, "-s", store}).at("secondGreater").get<bool>());
    EXPECT_FALSE(RunJson({"compare-boards", Example("lab-rack.json"), board, parent, "-s", store}).at("secondGreater").get<bool>());
}

TEST_F(QueryTool, QueryTextSaysTheDetectionCameFirst) {
    const ToolRun run = Run({"compare-ports", Example("lab-rack.json"), "COM3", "COM4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Detection: 0x00000000 S_OK, boards changed: yes\nSerialKiv_IsSecondPortGreater(COM3, COM4): true\n");
}

// A port that the detection did not find, however it is spelt: a note, the
// module's answer all the same, and the same failing exit status for both
// questions about one port, with the store file left as it was.
struct UndetectedCase {
    const char* command;
    const char* port;
};

class UndetectedPortTool : public HostToolTest, public ::testing::WithParamInterface<UndetectedCase> {};

TEST_P(UndetectedPortTool, NotedAndFailed) {
    const UndetectedCase& c = GetParam();
    const std::string rack = Example("lab-rack.json");
    const std::string store = DetectedStore();
    const std::string before = FileBytes(store);
    const ToolRun run = Run({c.command, rack, c.port, "--store", store, "--json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, ::testing::StartsWith("serialkiv-host: note: " + rack + " has no port " + c.port +
                                               "; the module's answer follows\n"));
    ASSERT_FALSE(run.out.empty()) << run.err;
    EXPECT_EQ(run.Json().at("port"), c.port);
    EXPECT_FALSE(run.Json().at("portDetected").get<bool>());
    EXPECT_EQ(FileBytes(store), before);
}

// COM200 is no port of the rack; the module takes com3 for no port and
// COM03 for COM3, but neither is a name that the detection gave a port.
INSTANTIATE_TEST_SUITE_P(Spellings, UndetectedPortTool,
                         ::testing::Values(UndetectedCase{"port-info", "COM200"}, UndetectedCase{"port-info", "com3"},
                                           UndetectedCase{"port-info", "COM03"}, UndetectedCase{"find-board", "COM200"},
                                           UndetectedCase{"find-board", "com3"}, UndetectedCase{"find-board", "COM03"}),
                         [](const ::testing::TestParamInfo<UndetectedCase>& param) {
                             std::string name = std::string(param.param.command) + "_" + param.param.port;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(QueryTool, ComparePortsNotesEachUndetectedPort) {
    const std::string rack = Example("lab-rack.json");
    const ToolRun run = Run({"compare-ports", rack, "COM200", "com3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "serialkiv-host: note: " + rack + " has no port COM200; the module's answer follows\n"
                       "serialkiv-host: note: " + rack + " has no port com3; the module's answer follows\n");
}

}  // namespace
