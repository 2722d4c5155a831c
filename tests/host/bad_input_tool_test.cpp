// Bad command lines and files: one clear line, the exit status of its kind,
// and a store file that stays as it was.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class BadInputTool : public HostToolTest {
protected:
    void SetUp() override {
        HostToolTest::SetUp();
        WriteScratch("bad-syntax.json", "{\n  \"boards\": [\n}\n");
        WriteScratch("bad-com.json", R"({"boards": [{"attributes": {}, "ports": [{"com": 300, "attributes": {}}]}]})");
        WriteScratch("no-port-list.json", R"({"builtInPorts": [{"com": 1, "attributes": {}}], "driver": {"listPortsFails": true}})");
        WriteScratch("not-json-store.json", "not json\n");
        WriteScratch("other-store.json", R"({"format": "other", "version": 1, "objects": []})");
    }

    // "{lab}" stands for the lab rack, "{scratch}" for the scratch folder.
    std::vector<std::string> Arguments(std::vector<std::string> arguments) const {
        for (std::string& argument : arguments) {
            if (argument == "{lab}") argument = Example("lab-rack.json");
            if (argument.rfind("{scratch}/", 0) == 0) argument = Scratch(argument.substr(10));
        }
        return arguments;
    }
};

struct BadCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // what the line says after the program's name, or a part of it
};

const BadCase kBadCases[] = {
    {{"frobnicate"}, 2, "unknown command 'frobnicate' (see serialkiv-host --help)"},
    {{"detect"}, 2, "detect: missing arguments; usage: serialkiv-host detect RACK.json | --installed-driver (see serialkiv-host detect --help)"},
    {{"detect", "{lab}", "extra"}, 2, "detect: unexpected argument 'extra'"},
    {{"detect", "{lab}", "--bogus"}, 2, "detect: unknown option '--bogus'"},
    {{"detect", "{lab}", "-x"}, 2, "detect: unknown option '-x'"},
    {{"detect", "{lab}", "--store"}, 2, "detect: --store needs FILE"},
    {{"detect", "{lab}", "--json=yes"}, 2, "detect: --json takes no value"},
    {{"import", "{lab}", "COM3", "--rx-fifo", "x"}, 2, "import: --rx-fifo: expected a whole number from 0 to 4294967295, got 'x'"},
    {{"import", "{lab}", "COM3", "--force-fifo", "256"}, 2, "import: --force-fifo: expected a whole number from 0 to 255"},
    {{"apply", "{lab}", "COM3", "Bogus=1"}, 2, "apply: 'Bogus' is no port property; they are PortName, Standard,"},
    {{"apply", "{lab}", "COM3", "RxFifo=-1"}, 2, "apply: RxFifo: expected a whole number from 0 to 4294967295, got '-1'"},
    {{"apply", "{lab}", "COM3", "RxFifo=1"}, 2, "apply: the empty store holds no port object named COM3;"},
    {{"port-info", "{lab}", "COM3", "--label-size", "70000"}, 2, "port-info: --label-size: expected a whole number from 0 to 65536"},
    {{"compare-boards", "{lab}", "1", "9"}, 2, "compare-boards: there is no board 9; the parent holds 2"},
    {{"compare-boards", "{lab}", "{12", "1"}, 2, "compare-boards: '{12' is no identifier"},
    {{"detect", "{scratch}/missing.json"}, 3, "missing.json: cannot be read"},
    {{"detect", "{scratch}/bad-syntax.json"}, 3, "bad-syntax.json: line 3, column 1: not valid JSON"},
    {{"detect", "{scratch}/bad-com.json"}, 3, "bad-com.json: /boards/0/ports/0/com: expected a whole number from 1 to 256, got 300"},
    {{"detect", "{lab}", "--store", "{scratch}/not-json-store.json"}, 3, "not-json-store.json: line 1, column 2:"},
    {{"detect", "{lab}", "--store", "{scratch}/other-store.json"}, 3, "other-store.json: at /format: must be \"serialkiv-memstore\""},
    {{"detect", "{lab}", "--store", "{scratch}/no-such-folder/store.json"}, 3, "store.json: cannot write"},
    {{"detect", "{scratch}/no-port-list.json"}, 1, "SerialKiv_DetectBoards failed: 0x80004005 E_FAIL"},
    {{"describe", "--module", "{scratch}/missing.dll"}, 1, "missing.dll: the module cannot be loaded"},
    {{"detect", "{lab}", "--module", "{scratch}/missing.dll"}, 1, "missing.dll: the module cannot be loaded"},
};

TEST_F(BadInputTool, OneLineAndTheExitStatusOfItsKind) {
    for (const BadCase& c : kBadCases) {
        const std::vector<std::string> arguments = Arguments(c.arguments);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_THAT(OneLine(run.err), StartsWith("serialkiv-host: "));
        EXPECT_THAT(run.err, HasSubstr(c.message));
        if (c.exitCode != 1) {
            EXPECT_EQ(run.out, "");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Scratch("no-such-folder")));
}

TEST_F(BadInputTool, WithoutACommandTheOverviewGoesToStandardError) {
    const ToolRun run = Run({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, StartsWith("Usage: serialkiv-host COMMAND"));
}

TEST_F(BadInputTool, AFailedRunLeavesTheStoreFileAsItWas) {
    const std::string store = Scratch("lab.json");
    ASSERT_EQ(Run({"detect", Example("lab-rack.json"), "--store", store}).exitCode, 0);
    const std::string before = FileBytes(store);
    const std::vector<std::string> files = ScratchFiles();
    const std::vector<std::vector<std::string>> failing = {
        {"detect", "{scratch}/no-port-list.json", "--store", store},  // the detection fails
        {"detect", "{scratch}/bad-com.json", "--store", store},       // the rack is refused
        {"find-board", "{lab}", "COM1", "--store", store},            // the query fails after a good detection
        {"apply", "{lab}", "COM6", "TransceiverMode=1", "--store", store},  // the driver refuses the setting
        {"apply", "{lab}", "COM6", "Bogus", "--store", store},
    };
    for (const std::vector<std::string>& arguments : failing) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_NE(Run(Arguments(arguments)).exitCode, 0);
        EXPECT_EQ(FileBytes(store), before);
        EXPECT_EQ(ScratchFiles(), files);
    }

    const std::string broken = Scratch("not-json-store.json");
    EXPECT_EQ(Run({"detect", Example("lab-rack.json"), "--store", broken}).exitCode, 3);
    EXPECT_EQ(FileBytes(broken), "not json\n");
}

TEST_F(BadInputTool, EveryCommandHasHelp) {
    const ToolRun overview = Run({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    EXPECT_THAT(overview.out, StartsWith("Usage: serialkiv-host COMMAND"));
    for (const char* command :
         {"detect", "apply", "import", "find-board", "port-info", "compare-ports", "compare-boards", "describe"}) {
        SCOPED_TRACE(command);
        EXPECT_THAT(overview.out, HasSubstr(std::string("\n  ") + command + " "));
        const ToolRun help = Run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_THAT(help.out, StartsWith(std::string("Usage: serialkiv-host ") + command));
        EXPECT_THAT(help.out, HasSubstr("-h, --help"));
    }
    // Asked for anywhere, help wins over everything else on the line.
    EXPECT_THAT(Run({"detect", "{nothing}", "--bogus", "-h"}).out, StartsWith("Usage: serialkiv-host detect RACK.json"));
}

}  // namespace
