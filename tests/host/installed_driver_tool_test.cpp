// The tool with the driver installed at the fixed path: install-driver puts
// the simulated driver there with a rack of its own, --installed-driver
// uses it as it is, and capture writes a rack that answers alike. These
// tests change the driver's folder that every test program shares, so they
// run alone.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"
#include "serialkiv/serial_driver.h"
#include "support/driver_file_replaced.h"
#include "support/installed_rack.h"

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class InstalledDriverTool : public HostToolTest {
protected:
    void TearDown() override {
        RemoveInstalledRack();
        HostToolTest::TearDown();
    }

    // The --json output of a detection, without the rack's file name.
    json DetectJson(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "detect");
        json result = RunJson(arguments);
        result.erase("rack");
        return result;
    }
};

TEST_F(InstalledDriverTool, ACaptureOfTheInstalledDriverDetectsLikeTheRack) {
    const std::string lab = Example("lab-rack.json");
    const ToolRun install = Run({"install-driver", lab});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    EXPECT_THAT(install.out, HasSubstr("answers for the rack " + lab + " on its own"));

    const json original = DetectJson({lab});
    EXPECT_EQ(DetectJson({"--installed-driver"}), original);

    const std::string captured = Scratch("captured.json");
    const ToolRun capture = Run({"capture", "--installed-driver", "--output", captured});
    ASSERT_EQ(capture.exitCode, 0) << capture.err;
    EXPECT_THAT(capture.out, HasSubstr("Captured 2 boards with 6 ports and 2 ports on no board into " + captured));
    EXPECT_EQ(DetectJson({captured}), original);

    // Without --output the rack alone goes to standard output.
    const ToolRun piped = Run({"capture", lab});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.Json(), json::parse(FileBytes(captured)));
    // Its trace then goes to standard error, apart.
    const ToolRun traced = Run({"capture", lab, "--trace"});
    ASSERT_EQ(traced.exitCode, 0) << traced.err;
    EXPECT_EQ(traced.out, piped.out);
    EXPECT_THAT(traced.err, StartsWith("Trace:\n  driver #1 ListPorts -> "));
}

TEST_F(InstalledDriverTool, ACaptureWhosePortListFailsWritesNothing) {
    const std::string rack = WriteScratch("no-list.json", R"({"builtInPorts": [{"com": 1}], "driver": {"listPortsFails": true}})");
    ASSERT_EQ(Run({"install-driver", rack}).exitCode, 0);
    const std::string kept = WriteScratch("kept.json", "an earlier capture");
    const std::string fresh = Scratch("fresh.json");
    for (const std::string& output : {kept, fresh}) {
        const ToolRun run = Run({"capture", "--installed-driver", "-o", output, "--json"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(OneLine(run.err),
                  "serialkiv-host: capture: the driver's port list request failed: 0x80004005 E_FAIL");
        EXPECT_EQ(run.Json().at("statusName"), "E_FAIL");
    }
    EXPECT_EQ(FileBytes(kept), "an earlier capture");
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(InstalledDriverTool, TheTraceShowsWhatTheDriverAnswered) {
    ASSERT_EQ(Run({"install-driver", Example("uart-types.json")}).exitCode, 0);
    const ToolRun run = Run({"import", "--installed-driver", "COM9", "--rx-fifo", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("GetText COM9 \"SerialControllerType\" -> \""));
}

TEST_F(InstalledDriverTool, InstallingLeavesAnotherDriverAloneAndABadRackPlacesNothing) {
    const std::string rackFile = PrefixFile(kInstalledRack).string();
    {
        const DriverFileReplaced foreign(std::nullopt);
        const std::string driver = PrefixFile(kSerialDriverPath).string();
        std::ofstream(driver, std::ios::binary) << "some vendor's driver";
        const ToolRun run = Run({"install-driver", Example("lab-rack.json")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(OneLine(run.err), HasSubstr(driver + ": holds a serial driver other than the simulated one"));
        EXPECT_EQ(FileBytes(driver), "some vendor's driver");
        EXPECT_FALSE(std::filesystem::exists(rackFile));
    }
    const ToolRun bad = Run({"install-driver", WriteScratch("bad.json", R"({"boards": 1})")});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_THAT(bad.err, HasSubstr("bad.json: /boards: expected an array, got number"));
    EXPECT_FALSE(std::filesystem::exists(rackFile));

    const ToolRun both = Run({"detect", Example("lab-rack.json"), "--installed-driver"});
    EXPECT_EQ(both.exitCode, 2);
}

}  // namespace
