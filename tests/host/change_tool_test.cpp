// apply and import: what reaches the driver.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"

namespace {

using nlohmann::json;
using ::testing::ElementsAre;

class ChangeTool : public HostToolTest {};

// Covers the forms an argument can take: a decimal number, a text, a hexadecimal number and a bare
// property name.
TEST_F(ChangeTool, ApplySendsTheEditedDriverSettingsAndSavesTheStore) {
    const std::string store = DetectedStore();
    const json result = RunJson({"apply", Example("lab-rack.json"), "COM3", "RxFifo=16", "Standard=RS-422", "TxFifo=0x8",
                                 "FifoRxMin", "--store", store});

    // Standard is edited too but makes no driver request; it appears only among the changes.
    EXPECT_THAT(RequestList(result.at("driverRequests")), ElementsAre("SetU32 RxFIFO=16", "SetU32 TxFIFO=8"));
    EXPECT_EQ(result.at("statusName"), "S_OK");
    const json& changes = result.at("changes");
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0], json({{"property", "RxFifo"}, {"before", 32}, {"after", 16}}));
    EXPECT_EQ(changes[1], json({{"property", "Standard"}, {"before", "RS-232"}, {"after", "RS-422"}}));
    // A bare name lists the property without editing it, so before and after are equal.
    EXPECT_EQ(changes[3], json({{"property", "FifoRxMin"}, {"before", 1}, {"after", 1}}));

    const std::string saved = FileBytes(store);
    // The store keys values by id, not by name: the two ids checked here hold RxFifo and TxFifo,
    // the latter given as 0x8 and saved as 8.
    EXPECT_EQ(StoredPortValue(saved, "COM3", "0x58C0004A"), 16);
    EXPECT_EQ(StoredPortValue(saved, "COM3", "0x58C0004E"), 8);
    // The neighbouring port keeps its detected value, which shows that the edit went to COM3
    // alone.
    EXPECT_EQ(StoredPortValue(saved, "COM4", "0x58C0004A"), 32);
}

TEST_F(ChangeTool, ApplyTextShowsChangesAndRequests) {
    const std::string store = DetectedStore();
    const ToolRun run = Run({"apply", Example("lab-rack.json"), "COM9", "TransceiverMode=3", "--store", store});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, so any change of wording, spacing or order in the text report
    // must be made here too.
    EXPECT_EQ(run.out, "Port COM9 {00000008-0000-0000-806D-656D73746F72}\n"
                       "  TransceiverMode 1 -> 3\n"
                       "ApplyPortChanges with 1 change record listing 1 property\n"
                       "Driver requests:\n"
                       "  driver #1 SetU32 COM9 \"TransceiverMode\" = 3 -> ok\n"
                       "Status: 0x00000000 S_OK\n");
}

TEST_F(ChangeTool, ApplyTraceShowsTheExpertReadingTheObject) {
    const std::string store = DetectedStore();
    const json result = RunJson({"apply", Example("lab-rack.json"), "COM3", "RxFifo=4", "--store", store, "--trace"});
    std::vector<std::string> calls;
    // Flattens two kinds of entry: driver entries carry a request, the others a method and perhaps
    // a property. A method without a property keeps the joining space, hence "AddRef " with a
    // blank at its end.
    for (const json& entry : result.at("trace"))
        calls.push_back(entry.at("source") == "driver" ? "driver " + entry.at("request").get<std::string>()
                                                        : entry.at("method").get<std::string>() + " " + entry.value("property", ""));
    // The order matters: the reference is taken first and released last, and the new value is read
    // from the object before the driver is asked to set it.
    EXPECT_THAT(calls, ElementsAre("AddRef ", "IsType ", "GetString PortName", "GetU32 RxFifo", "driver SetU32", "Release "));
}

TEST_F(ChangeTool, ARefusedDriverRequestFailsAndLeavesTheStoreFile) {
    const std::string store = DetectedStore();
    const std::string before = FileBytes(store);
    // COM6 does not answer "TransceiverMode", so the driver refuses to set it.
    const ToolRun run = Run({"apply", Example("lab-rack.json"), "COM6", "RxFifo=2", "TransceiverMode=1", "TxFifo=4",
                             "--store", store, "--json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(OneLine(run.err), "serialkiv-host: ApplyPortChanges failed: 0x80004005 E_FAIL");
    // The requests stop at the refusal: TxFifo=4 comes after it and is not sent. RxFIFO=2 has
    // already been accepted by then, and no further request takes it back.
    EXPECT_THAT(RequestList(run.Json().at("driverRequests")),
                ElementsAre("SetU32 RxFIFO=2", "SetU32 TransceiverMode=1 failed"));
    // Nothing is saved, not even the RxFifo value that the driver accepted.
    EXPECT_EQ(FileBytes(store), before);
}

// Port names are compared as Windows compares them, without case.
TEST_F(ChangeTool, ApplyFindsThePortWhateverTheCase) {
    const std::string store = DetectedStore();
    const json result = RunJson({"apply", Example("lab-rack.json"), "com3", "RxFifo=16", "--store", store});
    EXPECT_THAT(RequestList(result.at("driverRequests")), ElementsAre("SetU32 RxFIFO=16"));
    EXPECT_EQ(StoredPortValue(FileBytes(store), "COM3", "0x58C0004A"), 16);
}

// A FIFO level above the most that the port reported is passed on, with a
// warning; COM3 and COM4 report 128 for both.
struct FifoCase {
    const char* port;
    const char* setting;
    const char* request;
    std::string warning;  // empty: none
};

class FifoWarningTool : public HostToolTest, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(FifoWarningTool, WarnsAboveTheReportedMost) {
    const FifoCase& c = GetParam();
    const std::string store = DetectedStore();
    const ToolRun run = Run({"apply", Example("lab-rack.json"), c.port, c.setting, "--store", store, "--json"});
    // The warning does not turn the run into a failure, and the level still goes to the driver
    // unreduced.
    EXPECT_EQ(run.exitCode, 0);
    // Compares all of the error output, so an empty warning also demands that nothing else was
    // printed there.
    EXPECT_EQ(run.err, c.warning);
    ASSERT_FALSE(run.out.empty());
    EXPECT_THAT(RequestList(run.Json().at("driverRequests")), ElementsAre(c.request));
}

// 128 and 129 sit on either side of the limit: only a value above the reported most warns. 0x200
// shows that the warning and the request print the level in decimal. Tests are named by index
// because the ports repeat.
INSTANTIATE_TEST_SUITE_P(
    Levels, FifoWarningTool,
    ::testing::Values(
        FifoCase{"COM3", "RxFifo=129", "SetU32 RxFIFO=129",
                 "serialkiv-host: warning: COM3: RxFifo 129 is above FifoRxMax 128, the most that the port reported\n"},
        FifoCase{"COM4", "TxFifo=0x200", "SetU32 TxFIFO=512",
                 "serialkiv-host: warning: COM4: TxFifo 512 is above FifoTxMax 128, the most that the port reported\n"},
        FifoCase{"COM3", "RxFifo=128", "SetU32 RxFIFO=128", ""}, FifoCase{"COM4", "TxFifo=1", "SetU32 TxFIFO=1", ""}),
    [](const ::testing::TestParamInfo<FifoCase>& param) { return std::to_string(param.index); });

// A PORT that is not ASCII reaches the tool whole (under Windows too, where
// the ANSI code page would mangle it) and matches the store's name, and the
// messages that name it are UTF-8.
TEST_F(ChangeTool, APortNameBeyondAsciiMatchesTheStore) {
    const std::string store = DetectedStore();
    json stored = json::parse(FileBytes(store));
    std::string renamed;
    for (json& object : stored.at("objects")) {
        json& properties = object.at("properties");
        // This id holds the port name; an object without it yields an empty text and is skipped.
        if (properties.value("0xB8C00043", "") != "COM3") continue;
        // Stored with a small letter and asked for below with the capital one, so the match has to
        // ignore case beyond ASCII. The escape takes exactly four hex digits, so the 3 after it is
        // a separate character.
        properties["0xB8C00043"] = "COM\u00FC3";
        renamed = object.at("id");
    }
    // Without this check, a store holding no COM3 would leave the name unchanged and the later
    // failures hard to explain.
    ASSERT_FALSE(renamed.empty());
    // This must be the same file that DetectedStore returned, because the runs below are given
    // that path.
    WriteScratch("lab.json", stored.dump());

    const ToolRun found = Run({"apply", Example("lab-rack.json"), "COM\u00DC3", "RxFifo", "--store", store, "--json"});
    ASSERT_FALSE(found.out.empty()) << found.err;
    EXPECT_EQ(found.Json().at("object"), renamed);
    EXPECT_EQ(found.Json().at("changes")[0].at("before"), 32);

    const ToolRun missing = Run({"apply", Example("lab-rack.json"), "COM\u00E99", "RxFifo=1", "--store", store});
    // A port that the store does not hold exits with 2, whereas a request refused by the driver
    // exits with 1.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_THAT(missing.err, ::testing::HasSubstr("holds no port object named COM\u00E99;"));
}

// The port also becomes the test's name, so each case needs a different one, made of letters and
// digits. The requests are the complete list, in order.
struct ImportCase {
    const char* port;
    std::vector<std::string> options;
    std::vector<std::string> requests;
};

class ImportTool : public HostToolTest, public ::testing::WithParamInterface<ImportCase> {};

// ForceFifoEnable goes first, as 0 when the option is left out. Then the UART type is read, which
// decides what a level means: level 3 sends 14 and 16 for receive and transmit on a 16550, but 60
// and 56 on an Exar. Level 0 sends nothing. The standard is read last, and only an RS-485 port
// given a mode gets a TransceiverMode request, with 128 added: mode 2 becomes 130 and mode 0
// becomes 128. COM3 is RS-232, so its mode 2 is not sent.
TEST_P(ImportTool, SendsWhatTheUartTypeAndStandardCallFor) {
    const ImportCase& c = GetParam();
    std::vector<std::string> arguments{"import", Example("uart-types.json"), c.port};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const json result = RunJson(arguments);
    EXPECT_EQ(RequestList(result.at("driverRequests")), c.requests);
    EXPECT_EQ(result.at("statusName"), "S_OK");
}

// COM3: 16550 RS-232; COM5: 16550 RS-485; COM9: Exar RS-485; COM13: Oxford RS-485.
INSTANTIATE_TEST_SUITE_P(
    UartTypes, ImportTool,
    ::testing::Values(
        ImportCase{"COM3",
                   {"--force-fifo", "1", "--tx-fifo", "3", "--rx-fifo", "3", "--mode", "2"},
                   {"SetU32 ForceFifoEnable=1", "GetText SerialControllerType", "SetU32 RxFIFO=14", "SetU32 TxFIFO=16",
                    "GetText Standard"}},
        ImportCase{"COM5",
                   {"--tx-fifo=1", "--mode=2"},
                   {"SetU32 ForceFifoEnable=0", "GetText SerialControllerType", "SetU32 TxFIFO=4", "GetText Standard",
                    "SetU32 TransceiverMode=130"}},
        ImportCase{"COM9",
                   {"--tx-fifo", "3", "--rx-fifo", "3"},
                   {"SetU32 ForceFifoEnable=0", "GetText SerialControllerType", "SetU32 RxFIFO=60", "SetU32 TxFIFO=56",
                    "GetText Standard"}},
        ImportCase{"COM13",
                   {"--tx-fifo", "0", "--rx-fifo", "0", "--mode", "0"},
                   {"SetU32 ForceFifoEnable=0", "GetText SerialControllerType", "GetText Standard",
                    "SetU32 TransceiverMode=128"}}),
    [](const ::testing::TestParamInfo<ImportCase>& param) { return std::string(param.param.port); });

// Import is given no store to look the port up in, so the failure comes from the driver's first
// request, and the exit code is 1, not the 2 that apply gives for an unknown port.
TEST_F(HostToolTest, ImportOnAnAbsentPortFails) {
    const ToolRun run = Run({"import", Example("uart-types.json"), "COM200", "--rx-fifo", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(OneLine(run.err), "serialkiv-host: SerialKiv_ImportAdvancedSettings failed: 0x80004005 E_FAIL");
    // Only --rx-fifo was given, yet the request that fails is the ForceFifoEnable one, which
    // precedes the level.
    EXPECT_NE(run.out.find("driver #1 SetU32 COM200 \"ForceFifoEnable\" = 0 -> FAILED"), std::string::npos) << run.out;
}

}  // namespace
