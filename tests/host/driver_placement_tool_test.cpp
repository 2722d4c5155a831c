// The tool puts the simulated driver at the module's fixed driver path. These
// tests take the driver away from the prefix that every test shares, so they
// run alone.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"
#include "serialkiv/serial_driver.h"
#include "support/driver_file_replaced.h"

namespace {

using ::testing::HasSubstr;

using DriverPlacementTool = HostToolTest;

// The path as text, in the form in which the tool's messages are expected to print it.
const std::string kDriver = PrefixFile(kSerialDriverPath).string();

TEST_F(DriverPlacementTool, PutsTheDriverThereWhenItIsMissing) {
    const DriverFileReplaced noDriver(std::nullopt);
    const ToolRun run = Run({"detect", Example("lab-rack.json")});
    EXPECT_EQ(run.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // OneLine puts a marker in front of output that is not exactly one line, which fails the test
    // too.
    EXPECT_EQ(OneLine(run.err).rfind("serialkiv-host: placed the simulated serial driver at " + kDriver + " (from ", 0), 0u)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(kDriver));

    // The first run left the driver in place, so the second has nothing to do and must stay
    // silent.
    const ToolRun again = Run({"detect", Example("lab-rack.json")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.err, "");
}

TEST_F(DriverPlacementTool, ReplacesAnotherBuildOfTheSimulatedDriver) {
    const DriverFileReplaced otherBuild(kDriverWithoutEntry);
    const ToolRun run = Run({"detect", Example("lab-rack.json")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.err, HasSubstr("replaced an older simulated serial driver at " + kDriver));
}

TEST_F(DriverPlacementTool, LeavesAnyOtherDriverAlone) {
    const DriverFileReplaced foreign(std::nullopt);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the tool starts.
    std::ofstream(kDriver, std::ios::binary) << "some vendor's driver";
    const ToolRun run = Run({"detect", Example("lab-rack.json")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(OneLine(run.err), HasSubstr(kDriver + ": holds a serial driver other than the simulated one"));
    // Refusing is not enough: the file must still hold the same bytes.
    EXPECT_EQ(FileBytes(kDriver), "some vendor's driver");
}

}  // namespace
