// report: the page both builds write for one rack, and the input it refuses
// without writing a page.
#include <gmock/gmock.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "host_tool_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The diagnostics lines' thread numbers and times differ from run to run;
// everything else of the page is the same in both builds.
std::string Masked(const std::string& page) {
    static const std::regex thread("serialkiv [0-9]+: ");
    static const std::regex time(", [0-9]+\\.[0-9]{3} ms: ");
    return std::regex_replace(std::regex_replace(page, thread, "serialkiv THREAD: "), time, ", TIME ms: ");
}

// The first line in which two texts differ, for a message that shows it.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream one(expected), other(actual);
    std::string a, b;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(one, a));
        const bool moreB = static_cast<bool>(std::getline(other, b));
        if (!moreA && !moreB) return "no line differs";
        if (a != b || moreA != moreB) return "line " + std::to_string(line) + ":\n  golden: " + a + "\n  page:   " + b;
    }
}

class ReportTool : public HostToolTest {
protected:
    static std::string Golden(const std::string& name) { return Example("report-" + name); }
};

TEST_F(ReportTool, GoldenRackGivesTheGoldenPageInEitherBuild) {
    const std::string page = Scratch("page.html");
    const ToolRun run = Run({"report", Golden("golden-rack.json"), "--html", page});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Report of 3 boards and 6 ports written to " + page + "\n");
    const std::string golden = ReadWhole(Golden("golden.html"));
    const std::string actual = Masked(ReadWhole(page));
    if (actual != golden) {
        // Beside the test program, for a look or to take it as the new golden page.
        std::ofstream("report-golden.actual.html", std::ios::binary) << actual;
        ADD_FAILURE() << "the page differs from tests/host/report/golden.html (written to report-golden.actual.html), "
                      << FirstDifference(golden, actual);
    }
}

// The store section, between the page's store heading and the diagnostics.
std::string StoreSection(const std::string& page) {
    const std::size_t start = page.find("<section class=\"store\">");
    const std::size_t end = page.find("<section class=\"diagnostics\">");
    return start == std::string::npos || end < start ? "(no store section)" : page.substr(start, end - start);
}

TEST_F(ReportTool, StoreIsHeldAgainstWhatTheDetectionWrites) {
    const std::string store = DetectedStore();
    const std::string page = Scratch("page.html");
    ASSERT_EQ(Run({"report", Example("lab-rack.json"), "--store", store, "--html", page}).exitCode, 0);
    EXPECT_THAT(StoreSection(ReadWhole(page)), HasSubstr("<p>The store holds what the detection writes.</p>"));

    // The store as a run with other hardware left it: one port's setting and one board's name.
    ASSERT_EQ(Run({"apply", Example("lab-rack.json"), "COM4", "RxFifo=16", "--store", store}).exitCode, 0);
    std::string text = ReadWhole(store);
    const std::string name = "\"Dual RS-485 (SN:1A)\"";
    ASSERT_NE(text.find(name), std::string::npos);
    WriteScratch("lab.json", text.replace(text.find(name), name.size(), "\"Dual <RS-485>\""));
    ASSERT_EQ(Run({"report", Example("lab-rack.json"), "--store", store, "--html", page}).exitCode, 0);
    const std::string section = StoreSection(ReadWhole(page));
    EXPECT_THAT(section, HasSubstr("<caption>2 differences between the store and what the detection writes</caption>"));
    EXPECT_THAT(section, HasSubstr("<td>port changed</td><th scope=\"row\">COM4</th><td>RxFifo</td><td>16</td><td>32</td>"));
    EXPECT_THAT(section, HasSubstr("<td>BoardName</td><td>Dual &lt;RS-485&gt;</td><td>Dual RS-485 (SN:1A)</td>"));
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;  // "{page}" the page, "{scratch}/..." a scratch file, "{lab}" the lab rack
    std::string message;                 // a part of the one line on standard error
    int exitCode = 3;                    // bad input; 2 a bad command line
};

void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }

class RefusedReport : public ReportTool, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedReport, ExitsWithOneLineAndWritesNoPage) {
    WriteScratch("truncated-rack.json", ReadWhole(Example("lab-rack.json")).substr(0, 400));
    WriteScratch("bad-com.json", R"({"builtInPorts": [{"com": 300, "attributes": {}}]})");
    WriteScratch("truncated-store.json", R"({"format": "serialkiv-memstore", "version": 1, "objects": [)");
    ASSERT_EQ(Run({"detect", Example("lab-rack.json"), "--store", Scratch("lab-store.json")}).exitCode, 0);
    ASSERT_EQ(Run({"detect", Example("uart-types.json"), "--store", Scratch("uart-store.json")}).exitCode, 0);
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "{page}") argument = Scratch("page.html");
        if (argument == "{lab}") argument = Example("lab-rack.json");
        if (argument.rfind("{scratch}/", 0) == 0) argument = Scratch(argument.substr(10));
    }
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_THAT(OneLine(run.err), StartsWith("serialkiv-host: "));
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(Scratch("page.html")));
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedReport,
    ::testing::Values(
        RefusedCase{"StoreGivenAsRack", {"report", "{scratch}/lab-store.json", "--html", "{page}"}, "lab-store.json: "},
        RefusedCase{"TruncatedRack", {"report", "{scratch}/truncated-rack.json", "--html", "{page}"}, "not valid JSON"},
        RefusedCase{"RackThatFailsToLoad", {"report", "{scratch}/bad-com.json", "--html", "{page}"},
                    "/builtInPorts/0/com: expected a whole number from 1 to 256, got 300"},
        RefusedCase{"MissingRack", {"report", "{scratch}/none.json", "--html", "{page}"}, "none.json"},
        RefusedCase{"RackGivenAsStore", {"report", "{lab}", "--store", "{lab}", "--html", "{page}"}, "lab-rack.json: "},
        RefusedCase{"TruncatedStore", {"report", "{lab}", "--store", "{scratch}/truncated-store.json", "--html", "{page}"},
                    "truncated-store.json: "},
        RefusedCase{"MissingStore", {"report", "{lab}", "--store", "{scratch}/none.json", "--html", "{page}"},
                    "none.json: no such store file"},
        RefusedCase{"StoreOfAnotherRack", {"report", "{lab}", "--store", "{scratch}/uart-store.json", "--html", "{page}"},
                    "uart-store.json: the store is of another rack"},
        RefusedCase{"NoPageNamed", {"report", "{lab}"}, "--html FILE is needed", 2}),
    [](const ::testing::TestParamInfo<RefusedCase>& refused) { return std::string(refused.param.name); });

}  // namespace
