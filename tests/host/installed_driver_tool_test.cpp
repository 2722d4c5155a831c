// The tool with the driver installed at the fixed path: install-driver puts
// the simulated driver there with a rack of its own, --installed-driver
// uses it as it is, and capture writes a rack that answers alike. These
// tests change the driver's folder that every test program shares, so they
// run alone.
#include <gmock/gmock.h>

#include "host_tool_fixture.h"
#include "read_attributes.h"
#include "serialkiv/serial_driver.h"
#include "support/driver_file_replaced.h"
#include "support/installed_rack.h"

#include <filesystem>
#include <system_error>

namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// Runs the tool from another folder for its lifetime: the tool's working
// folder is the test program's.
class WorkingFolder {
public:
    // The old folder is stored before the change, as members are initialised ahead of the body. If
    // the change throws, the destructor does not run, and there is nothing to restore.
    explicit WorkingFolder(const fs::path& folder) : kept_(fs::current_path()) { fs::current_path(folder); }
    // The overload with an error code is used so that a failed restore does not throw out of a
    // destructor.
    ~WorkingFolder() {
        std::error_code ignored;
        fs::current_path(kept_, ignored);
    }
    // A copy would restore the folder a second time, at the end of its own lifetime.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path kept_;
};

class InstalledDriverTool : public HostToolTest {
protected:
    // The installed rack lies outside the scratch folder, so the base class does not remove it.
    // Doing it here covers tests that a failed ASSERT ends early; otherwise the next test would
    // start with a rack already installed.
    void TearDown() override {
        RemoveInstalledRack();
        HostToolTest::TearDown();
    }

    // The --json output of a detection, without the rack's file name.
    json DetectJson(std::vector<std::string> arguments) const {
        // The command has to come before its arguments, so it goes in at the front. The vector is
        // taken by value, which leaves the caller's list alone.
        arguments.insert(arguments.begin(), "detect");
        json result = RunJson(arguments);
        // The rack entry depends on where the answers came from, so it would differ between runs
        // whose detections are equal.
        result.erase("rack");
        return result;
    }
};

TEST_F(InstalledDriverTool, ACaptureOfTheInstalledDriverDetectsLikeTheRack) {
    const std::string lab = Example("lab-rack.json");
    const ToolRun install = Run({"install-driver", lab});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    EXPECT_THAT(install.out, HasSubstr("answers for the rack " + lab + " on its own"));

    // The baseline: the installed driver and later the captured file must both give this same
    // detection, which closes the circle from rack to driver to capture and back.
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
    // Parsed values are compared here, so layout and key order do not matter between the capture
    // of the rack file and that of the installed driver.
    EXPECT_EQ(piped.Json(), json::parse(FileBytes(captured)));
    // Its trace then goes to standard error, apart.
    const ToolRun traced = Run({"capture", lab, "--trace"});
    ASSERT_EQ(traced.exitCode, 0) << traced.err;
    // Compared as text: asking for a trace must not change a byte of standard output, or the rack
    // could no longer be piped on.
    EXPECT_EQ(traced.out, piped.out);
    EXPECT_THAT(traced.err, StartsWith("Trace:\n  driver #1 ListPorts -> "));
}

TEST_F(InstalledDriverTool, ACaptureWhosePortListFailsWritesNothing) {
    // The rack itself is valid, so installing it succeeds; the failure shows up only when capture
    // asks the driver for its ports.
    const std::string rack = WriteScratch("no-list.json", R"({"builtInPorts": [{"com": 1}], "driver": {"listPortsFails": true}})");
    ASSERT_EQ(Run({"install-driver", rack}).exitCode, 0);
    const std::string kept = WriteScratch("kept.json", "an earlier capture");
    const std::string fresh = Scratch("fresh.json");
    // One output file exists already and the other does not, which shows that a failed capture
    // neither overwrites the one nor creates the other.
    for (const std::string& output : {kept, fresh}) {
        const ToolRun run = Run({"capture", "--installed-driver", "-o", output, "--json"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(OneLine(run.err),
                  "serialkiv-host: capture: the driver's port list request failed: 0x80004005 E_FAIL");
        // With --json the status still goes to standard output although the run fails, while the
        // message stays on standard error.
        EXPECT_EQ(run.Json().at("statusName"), "E_FAIL");
    }
    EXPECT_EQ(FileBytes(kept), "an earlier capture");
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(InstalledDriverTool, TheTraceShowsWhatTheDriverAnswered) {
    ASSERT_EQ(Run({"install-driver", Example("uart-types.json")}).exitCode, 0);
    const ToolRun run = Run({"import", "--installed-driver", "COM9", "--rx-fifo", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The expected text stops at the opening quote of the answer: the trace must show a text,
    // whichever one the rack gives.
    EXPECT_THAT(run.out, HasSubstr("GetText COM9 \"SerialControllerType\" -> \""));
}

TEST_F(InstalledDriverTool, InstallingLeavesAnotherDriverAloneAndABadRackPlacesNothing) {
    const std::string rackFile = PrefixFile(kInstalledRack).string();
    {
        // The block limits the foreign driver to the first half, so the bad rack below is not
        // refused on account of that driver.
        const DriverFileReplaced foreign(std::nullopt);
        const std::string driver = PrefixFile(kSerialDriverPath).string();
        std::ofstream(driver, std::ios::binary) << "some vendor's driver";
        const ToolRun run = Run({"install-driver", Example("lab-rack.json")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(OneLine(run.err), HasSubstr(driver + ": holds a serial driver other than the simulated one"));
        EXPECT_EQ(FileBytes(driver), "some vendor's driver");
        EXPECT_FALSE(std::filesystem::exists(rackFile));
    }
    // The rack's fault has an exit status of its own, 3, against 1 for the foreign driver above.
    // The message names the file, the place in it and the type found.
    const ToolRun bad = Run({"install-driver", WriteScratch("bad.json", R"({"boards": 1})")});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_THAT(bad.err, HasSubstr("bad.json: /boards: expected an array, got number"));
    EXPECT_FALSE(std::filesystem::exists(rackFile));

    // A rack file and the installed driver are two sources for the same answers; naming both is a
    // usage error with status 2.
    const ToolRun both = Run({"detect", Example("lab-rack.json"), "--installed-driver"});
    EXPECT_EQ(both.exitCode, 2);
}

// The simulated driver without a rack of its own answers as hardware
// without ports: the run succeeds as before and says where it looked.
TEST_F(InstalledDriverTool, TheSimulatedDriverWithoutItsRackSaysWhereItLooked) {
    ASSERT_EQ(Run({"detect", Example("lab-rack.json")}).exitCode, 0);  // puts the simulated driver in place
    RemoveInstalledRack();
    const ToolRun run = Run({"detect", "--installed-driver"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(OneLine(run.err), HasSubstr("answers for an empty rack: it found no rack at " +
                                            PrefixFile(kInstalledRack).string() + " (install-driver puts one there)"));
    ASSERT_EQ(Run({"install-driver", Example("lab-rack.json")}).exitCode, 0);
    EXPECT_EQ(Run({"detect", "--installed-driver"}).err, "");
}

TEST_F(InstalledDriverTool, TheCaptureGoesToAnyFileNamed) {
    // A rack whose name is beyond ASCII, as the tool is given it: UTF-8.
    const fs::path rack = scratch_ / fs::path(u8"r\u00e4ck.json");
    fs::copy_file(Example("lab-rack.json"), rack);
    // u8string() holds char8_t, which does not convert to std::string, so the bytes are copied one
    // by one below. string() could give another encoding than UTF-8 under Windows.
    const std::u8string rackName = rack.u8string();
    ASSERT_EQ(Run({"install-driver", std::string(rackName.begin(), rackName.end())}).exitCode, 0);
    // The reference for every case below, taken from standard output so that it depends on no
    // output file.
    const ToolRun piped = Run({"capture", "--installed-driver"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // Relative output names resolve against this folder. The object is destroyed at the end of the
    // test body, before TearDown removes the scratch folder, so the process is not left standing
    // in a folder being deleted.
    const WorkingFolder here(scratch_);
    const std::string absolute = Scratch("absolute.json");
    // Pairs the name as typed with the place where the file must appear. The folders "made" and
    // "below" do not exist beforehand, so the tool has to create them.
    const struct {
        std::string output;
        fs::path written;
    } cases[] = {
        {"here.json", scratch_ / "here.json"},
        {"./dot.json", scratch_ / "dot.json"},
        {"made/below/there.json", scratch_ / "made" / "below" / "there.json"},
        {absolute, absolute},
    };
    for (const auto& test : cases) {
        const ToolRun run = Run({"capture", "--installed-driver", "--output", test.output});
        EXPECT_EQ(run.exitCode, 0) << test.output << ": " << run.err;
        // The message repeats the name as it was typed, not the resolved path.
        EXPECT_THAT(run.out, HasSubstr(" ports on no board into " + test.output + "\n")) << test.output;
        EXPECT_EQ(FileBytes(test.written), piped.out) << test.output;
    }
}

// Every read is listed by port and attribute, in the order of the
// requests; a warning tells what a replay does with them.
TEST_F(InstalledDriverTool, TheCaptureEndsWithASummary) {
    const json answering = EveryReadAnswered({{"KIV_Name", "Quad"}});
    const json builtIn = EveryReadAnswered({{"KIV_Name", "Built-In"}});
    // A copy with two attributes set to null, which makes the driver refuse those reads; the
    // others are still answered.
    json builtInRefusing = builtIn;
    builtInRefusing["SlotNumber"] = nullptr;
    builtInRefusing["Isolation"] = nullptr;
    // In nlohmann's brace lists, a list made up of pairs that start with a string becomes an
    // object, and any other list an array. The outermost braces therefore make an array of one
    // board, and "ports" an array of two objects. Removing a pair of braces that looks redundant
    // changes the type.
    const json boards = {{{"attributes", answering}, {"ports", {{{"com", 3}}, {{"com", 4}}}}}};
    const json boardsRefusing = {
        {{"attributes", answering}, {"ports", {{{"com", 3}, {"attributes", {{"TransceiverMode", nullptr}}}}, {{"com", 4}}}}}};
    // The racks have the same ports and differ in how reads are answered. In the last case request
    // 4 fails, which is COM1's third attribute read. As the summary must list it as order
    // dependent and not as refused, a single failure does not count as a refusal.
    const struct {
        const char* name;
        json rack;
        json refused;
        json orderDependent;
        std::vector<std::string> warningsOn;  // the ports each warning names
    } cases[] = {
        {"every read answered",
         {{"boards", boards}, {"builtInPorts", {{{"com", 1}, {"attributes", builtIn}}}}},
         json::array(),
         json::array(),
         {}},
        {"reads refused",
         {{"boards", boardsRefusing}, {"builtInPorts", {{{"com", 1}, {"attributes", builtInRefusing}}}}},
         {{{"port", "COM1"}, {"attribute", "SlotNumber"}},
          {{"port", "COM1"}, {"attribute", "Isolation"}},
          {{"port", "COM3"}, {"attribute", "TransceiverMode"}}},
         json::array(),
         {"the driver refused 3 reads (on COM1, COM3)"}},
        // Request 1 lists the ports, 2 to 4 read COM1's first three attributes.
        {"an answer by the number of a request",
         {{"boards", boards}, {"builtInPorts", {{{"com", 1}, {"attributes", builtIn}}}}, {"driver", {{"failRequests", {4}}}}},
         json::array(),
         {{{"port", "COM1"}, {"attribute", "FifoRxMax"}}},
         {"the driver answered 1 read (on COM1) differently"}},
    };
    for (const auto& test : cases) {
        // Installs over the rack of the previous case, so the cases need no clean-up between them.
        ASSERT_EQ(Run({"install-driver", WriteScratch("summary.json", test.rack.dump())}).exitCode, 0) << test.name;
        const std::string output = Scratch("summary-capture.json");
        const ToolRun jsonRun = Run({"capture", "--installed-driver", "--output", output, "--json"});
        ASSERT_EQ(jsonRun.exitCode, 0) << test.name << ": " << jsonRun.err;
        const json summary = jsonRun.Json().at("summary");
        // The counts are the same in every case, COM1 plus COM3 and COM4 on one board: neither a
        // refused nor a changing read may cost a port.
        EXPECT_EQ(summary.at("ports"), 3) << test.name;
        EXPECT_EQ(summary.at("boards"), 1) << test.name;
        EXPECT_EQ(summary.at("boardPorts"), 2) << test.name;
        EXPECT_EQ(summary.at("builtInPorts"), 1) << test.name;
        EXPECT_EQ(summary.at("refusedReads"), test.refused) << test.name;
        EXPECT_EQ(summary.at("orderDependentReads"),
                  test.orderDependent)
            << test.name;
        // Fatal, because the loop below indexes the warnings by the expected list.
        ASSERT_EQ(summary.at("warnings").size(), test.warningsOn.size()) << test.name;
        for (std::size_t i = 0; i < test.warningsOn.size(); ++i)
            EXPECT_THAT(summary["warnings"][i].get<std::string>(), StartsWith(test.warningsOn[i])) << test.name;

        // The same capture again in text form, writing over the same output file.
        const ToolRun text = Run({"capture", "--installed-driver", "--output", output});
        ASSERT_EQ(text.exitCode, 0) << test.name << ": " << text.err;
        std::string expected = "Captured 1 boards with 2 ports and 1 ports on no board into " + output + "\n" +
                               "Reads refused: " + std::to_string(summary["refusedReads"].size());
        // The ports can be written out because only one case has refused reads, and those are on
        // COM1 and COM3.
        expected += summary["refusedReads"].empty() ? "\n" : " (on COM1, COM3)\n";
        // The warnings are taken from the JSON run, so both forms of output must carry the same
        // wording.
        for (const auto& warning : summary["warnings"]) expected += "Warning: " + warning.get<std::string>() + "\n";
        EXPECT_EQ(text.out, expected + "Status: 0x00000000 S_OK\n") << test.name;
        // Without --output the summary goes to standard error, beside the rack.
        const ToolRun piped = Run({"capture", "--installed-driver"});
        EXPECT_EQ(piped.exitCode, 0) << test.name;
        // The file was last written by the text run, so this also ties the piped rack to that one.
        EXPECT_EQ(piped.Json(), json::parse(FileBytes(output))) << test.name;
        EXPECT_THAT(piped.err, HasSubstr("ports on no board to standard output\nReads refused: ")) << test.name;
    }
}

// A rack that detect refuses is refused alike, with the same message, and
// nothing is placed; a rack that passes is placed as it was written.
TEST_F(InstalledDriverTool, InstallingReadsTheRackAsStrictlyAsDetect) {
    const std::string rackFile = PrefixFile(kInstalledRack).string();
    const struct {
        const char* name;
        // A std::string and not a pointer to characters, because two of the texts contain a NUL
        // byte, at which a C string would end. For the same reason the NUL is appended as a
        // character.
        std::string text;
        // A fragment that the message must contain, enough to show that this fault was reported
        // and not another. In the last case 16 MiB of blanks follow a valid rack, so size alone is
        // at fault.
        const char* fault;
    } cases[] = {
        {"a NUL byte", std::string(R"({"builtInPorts": [{"com": 1}]})") + '\0' + "\n", "NUL"},
        {"a NUL byte in a text", std::string("{\"builtInPorts\": [{\"com\": 1, \"attributes\": {\"Standard\": \"RS") + '\0' + "\"}}]}",
         "NUL"},
        {"bytes that are not UTF-8", "{\"builtInPorts\": [{\"com\": 1, \"attributes\": {\"Standard\": \"\xff\"}}]}", "UTF-8"},
        {"a key twice", R"({"builtInPorts": [{"com": 1, "com": 2}]})", "twice"},
        {"more than 16 MiB", "{\"builtInPorts\": []}" + std::string(16u << 20, ' '), "16"},
    };
    for (const auto& test : cases) {
        const std::string rack = WriteScratch("strict.json", test.text);
        const ToolRun detect = Run({"detect", rack});
        const ToolRun install = Run({"install-driver", rack});
        EXPECT_EQ(detect.exitCode, 3) << test.name;
        EXPECT_EQ(install.exitCode, 3) << test.name;
        EXPECT_THAT(OneLine(install.err), HasSubstr(rack + ": ")) << test.name;
        EXPECT_THAT(install.err, HasSubstr(test.fault)) << test.name;
        // Both commands read the same file, so even the path agrees and the messages can be
        // compared whole.
        EXPECT_EQ(install.err, detect.err) << test.name;
        // Checked in every round: as no round may place a rack, a file found here comes from the
        // current case.
        EXPECT_FALSE(fs::exists(rackFile)) << test.name;
    }
    // Comments, uneven blanks and a spare newline would all be lost if the rack were parsed and
    // written out again, so the comparison below shows that the original bytes are placed.
    const std::string written = "// the lab, in short\n{ \"builtInPorts\" : [ {\"com\":1} ] /* one */ }\n\n";
    ASSERT_EQ(Run({"install-driver", WriteScratch("kept.json", written)}).exitCode, 0);
    EXPECT_EQ(FileBytes(rackFile), written);
}

// Without a driver at the fixed path, capture says what detect says, with
// the same exit status and a status object.
TEST_F(InstalledDriverTool, CapturingWithoutADriverFailsAsDetectDoes) {
    // Held for the whole test, as all four runs need the driver to be absent.
    const DriverFileReplaced noDriver(std::nullopt);
    const std::string driver = PrefixFile(kSerialDriverPath).string();
    const ToolRun detect = Run({"detect", "--installed-driver"});
    const ToolRun capture = Run({"capture", "--installed-driver", "--output", Scratch("none.json")});
    EXPECT_EQ(detect.exitCode, 1);
    EXPECT_EQ(capture.exitCode, detect.exitCode);
    // Keeps the newline. Without one, npos + 1 wraps to 0 and the line is empty, which the next
    // check reports.
    const std::string firstLine = detect.err.substr(0, detect.err.find('\n') + 1);
    EXPECT_EQ(firstLine, "serialkiv-host: no serial driver is installed at " + driver + "\n");
    // Capture starts with the line that detect prints and then adds a message of its own, so only
    // the beginning can be equal.
    EXPECT_THAT(capture.err, StartsWith(firstLine));
    EXPECT_THAT(capture.err, HasSubstr("serialkiv-host: capture: " + driver + ": the serial driver cannot be loaded"));
    EXPECT_FALSE(fs::exists(Scratch("none.json")));

    const ToolRun detectJson = Run({"detect", "--installed-driver", "--json"});
    const ToolRun captureJson = Run({"capture", "--installed-driver", "--json"});
    EXPECT_EQ(captureJson.exitCode, detectJson.exitCode);
    EXPECT_EQ(captureJson.err, capture.err);
    // Only the status fields are compared, since the two commands may differ in the rest of their
    // output.
    for (const char* field : {"status", "statusHex", "statusName"})
        EXPECT_EQ(captureJson.Json().at(field), detectJson.Json().at(field)) << field;
}

}  // namespace
