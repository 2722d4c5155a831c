// report: the page both builds write for one rack, the problems it lists
// first on field-like racks, and the input it refuses without writing a
// page.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "host_tool_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Matches do not overlap, because each search resumes behind the whole of the last match: "aa" is
// found twice in "aaaa". `part` must not be empty, since an empty text is found again at the same
// place and the loop would not end.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Read as binary, so line ends count in a comparison. A file that cannot be opened gives an empty
// text and no error, so the tests check the run's exit code before they look at the page.
std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The diagnostics lines' thread numbers and times differ from run to run;
// everything else of the page is the same in both builds.
std::string Masked(const std::string& page) {
    // The patterns ask for the exact form of a diagnostics line: "serialkiv 4711: " becomes
    // "serialkiv THREAD: ", and ", 12.345 ms: " becomes ", TIME ms: ". A time with other than
    // three decimals stays as it is and shows up as a difference.
    static const std::regex thread("serialkiv [0-9]+: ");
    static const std::regex time(", [0-9]+\\.[0-9]{3} ms: ");
    return std::regex_replace(std::regex_replace(page, thread, "serialkiv THREAD: "), time, ", TIME ms: ");
}

// The first line in which two texts differ, for a message that shows it.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream one(expected), other(actual);
    std::string a, b;
    // Both texts are read in step, one line of each per round, until a line differs or both have
    // ended.
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(one, a));
        const bool moreB = static_cast<bool>(std::getline(other, b));
        // Reached with unequal texts too: "x" and "x\n" have the same lines and differ in the last
        // line end alone.
        if (!moreA && !moreB) return "no line differs";
        // The texts of the lines are not enough. With "x\n" against "x\n\n", the second round has
        // an empty `a` and an empty `b`, but one was read and the other is what a failed read
        // left, which the two flags tell apart.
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
    // Just the start of the output is compared, as the list of the four problems follows it.
    EXPECT_THAT(run.out, StartsWith("Report of 3 boards and 6 ports written to " + page + "\nProblems: 4\n"));
    const std::string golden = ReadWhole(Golden("golden.html"));
    // Only the new page is masked. The golden file must therefore hold the masked words THREAD and
    // TIME itself, as the file written below does.
    const std::string actual = Masked(ReadWhole(page));
    if (actual != golden) {
        // Beside the test program, for a look or to take it as the new golden page.
        std::ofstream("report-golden.actual.html", std::ios::binary) << actual;
        // The stream above is a temporary that closes at the end of its statement, so the file is
        // complete when this failure names it. The message shows one pair of lines instead of two
        // whole pages.
        ADD_FAILURE() << "the page differs from tests/host/report/golden.html (written to report-golden.actual.html), "
                      << FirstDifference(golden, actual);
    }
}

// The store section, between the page's store heading and the diagnostics.
std::string StoreSection(const std::string& page) {
    const std::size_t start = page.find("<section class=\"store\">");
    const std::size_t end = page.find("<section class=\"diagnostics\">");
    // A page with no diagnostics heading gives everything from the store heading on, because
    // `substr` cuts a length that is too large. The text in brackets makes a failed match show
    // that the section itself was absent.
    return start == std::string::npos || end < start ? "(no store section)" : page.substr(start, end - start);
}

TEST_F(ReportTool, StoreIsHeldAgainstWhatTheDetectionWrites) {
    const std::string store = DetectedStore();
    const std::string page = Scratch("page.html");
    ASSERT_EQ(Run({"report", Example("lab-rack.json"), "--store", store, "--html", page}).exitCode, 0);
    EXPECT_THAT(StoreSection(ReadWhole(page)), HasSubstr("<p>The store holds what the detection writes.</p>"));

    // The store as a run with other hardware left it: one port's setting and one board's name.
    ASSERT_EQ(Run({"apply", Example("lab-rack.json"), "COM4", "RxFifo=16", "--store", store}).exitCode, 0);
    // The name is changed in the file's text, quotes included, so that just the whole JSON string
    // matches. It has to be found first: `replace` throws when its position is past the end of the
    // text.
    std::string text = ReadWhole(store);
    const std::string name = "\"Dual RS-485 (SN:1A)\"";
    ASSERT_NE(text.find(name), std::string::npos);
    WriteScratch("lab.json", text.replace(text.find(name), name.size(), "\"Dual <RS-485>\""));
    ASSERT_EQ(Run({"report", Example("lab-rack.json"), "--store", store, "--html", page}).exitCode, 0);
    const std::string whole = ReadWhole(page);
    // One difference is the board's name and the other the port's RxFifo. The port's comes second,
    // which is why its link goes to difference-2.
    EXPECT_THAT(whole, HasSubstr("<dt>Store differences</dt><dd>2</dd>"));
    EXPECT_THAT(whole, HasSubstr("<a href=\"#difference-2\">COM4</a>: <span class=\"kind\">store differs</span>: port changed: RxFifo"));
    const std::string section = StoreSection(whole);
    EXPECT_THAT(section, HasSubstr("<caption>2 differences between the store and what the detection writes</caption>"));
    // The store's value stands before the one the detection writes: 16 from the apply above, then
    // 32. The name's row below has the same order, and its angle brackets must arrive escaped.
    EXPECT_THAT(section, HasSubstr("<td>port changed</td><th scope=\"row\">COM4</th><td>RxFifo</td><td>16</td><td>32</td>"));
    EXPECT_THAT(section, HasSubstr("<td>BoardName</td><td>Dual &lt;RS-485&gt;</td><td>Dual RS-485 (SN:1A)</td>"));
}

// A rack whose detection fails: one board past the 255 the module holds.
std::string BoardsPastTheMost() {
    std::string rack = R"({"boards": [)";
    // COM256 is the highest number a rack file may give a port, so the file still loads and it is
    // the detection that fails. The ids run from 65537 to 65792 without a repeat, which keeps
    // shared identities out of the list of problems.
    for (int com = 1; com <= 256; ++com)
        rack += fmt::format(R"({}{{"attributes": {{"UniqueId": {}, "KIV_Name": "Board {}"}}, "ports": [{{"com": {}}}]}})",
                            com == 1 ? "" : ", ", 0x10000 + com, com, com);
    return rack + "]}";
}

struct PlantedCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> problems;  // kind and subject, each planted problem once
};

// GoogleTest finds this by the type's namespace and prints the case's name where it would
// otherwise print the bytes of the struct.
void PrintTo(const PlantedCase& planted, std::ostream* out) { *out << planted.name; }

class PlantedProblems : public ReportTool, public ::testing::WithParamInterface<PlantedCase> {
protected:
    // The case's name chooses the rack, so renaming a case changes its input: a name that matches
    // neither comparison gets the capture of the lab rack. Each call writes its scratch file anew.
    std::string Rack() const {
        const std::string name = GetParam().name;
        if (name == "FieldRack") return Golden("field-rack.json");
        if (name == "FailingDetection") return WriteScratch("past-the-most.json", BoardsPastTheMost());
        // An ASSERT cannot stand here, as it returns without a value and this method returns a
        // string.
        EXPECT_EQ(Run({"capture", Example("lab-rack.json"), "--output", Scratch("capture.json")}).exitCode, 0);
        return Scratch("capture.json");
    }
};

// The list names each problem once, the same in JSON, in the terminal and
// on the page, and links each to an element of the page.
TEST_P(PlantedProblems, AreListedOnceAndLinkedToTheirElement) {
    const std::string page = Scratch("page.html");
    const nlohmann::json json = RunJson({"report", Rack(), "--html", page});
    // The second run writes over the first one's page. The anchors from the JSON run are thus
    // looked up in the page of the text run, and the two runs must give the same anchors.
    const ToolRun text = Run({"report", Rack(), "--html", page});
    const std::string html = ReadWhole(page);
    std::vector<std::pair<std::string, std::string>> listed;
    std::map<std::string, std::size_t> counted;
    for (const nlohmann::json& problem : json.at("problems")) {
        listed.emplace_back(problem.at("kind"), problem.at("subject"));
        ++counted[problem.at("kind")];
        const std::string anchor = problem.at("anchor");
        EXPECT_THAT(html, HasSubstr("id=\"" + anchor + "\"")) << "no element for " << problem.dump();
        EXPECT_THAT(html, HasSubstr("<a href=\"#" + anchor + "\">")) << problem.dump();
        EXPECT_THAT(text.out, HasSubstr(": " + problem.at("subject").get<std::string>() + ": " +
                                        problem.at("problem").get<std::string>() + "\n"));
    }
    // A copy, because the parameter is const and has to be sorted. Sorting both sides leaves the
    // order of the list open, while a problem listed twice still fails, since vectors keep
    // duplicates.
    auto expected = GetParam().problems;
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    // Indexing `counted` with a kind that was not listed gives 0, so a kind that the tool counts
    // without listing a problem of it must have the count 0.
    for (const auto& [kind, count] : json.at("problemCounts").items())
        EXPECT_EQ(count.get<std::size_t>(), counted[kind]) << kind;
    EXPECT_THAT(text.out, HasSubstr(fmt::format("\nProblems: {}\n", expected.size())));
    EXPECT_EQ(Count(html, "<li class=\"problem "), expected.size());
}

// The field rack expects ten problems. A subject may come back under another kind, as "Nameless
// id" does for its id and its port count, so kind and subject are compared together. The last
// argument makes each case's name part of its test's name, where GoogleTest takes letters, digits
// and underscores and wants no name twice.
INSTANTIATE_TEST_SUITE_P(
    FieldLike, PlantedProblems,
    ::testing::Values(
        PlantedCase{"FieldRack",
                    {{"shared-identity", "Twin (Chassis 1, Slot 1)"},
                     {"shared-identity", "Same (SN:5)"},
                     {"shared-identity", "A (Chassis 2, Slot 4)"},
                     {"unreported-unique-id", "Nameless id"},
                     {"port-count", "Twin (Chassis 1, Slot 1)"},
                     {"port-count", "Nameless id"},
                     {"cut-text", "A name of sixty-four bytes, so that the driver's buffer is full"},
                     {"empty-text", "(empty name)"},
                     {"port-on-no-board", "COM1"},
                     {"not-reported-number", "COM15"}}},
        PlantedCase{"FailingDetection", {{"detection-failed", "COM256"}}},
        // The lab rack's one refusal stands out of the reads its driver does not know.
        PlantedCase{"Capture", {{"read-refused", "COM6"}}}),
    [](const ::testing::TestParamInfo<PlantedCase>& planted) { return std::string(planted.param.name); });

TEST_F(ReportTool, FailedDetectionShowsTheRackAsItsDriverDescribesIt) {
    const std::string page = Scratch("page.html");
    const std::string rack = WriteScratch("past-the-most.json", BoardsPastTheMost());
    const ToolRun run = Run({"report", rack, "--html", page});
    // A failed detection is still a successful report: the exit code is 0, and the failure is told
    // in the output and on the page.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, StartsWith("Report of a detection that failed (0x80004005 E_FAIL), with the rack's 256 boards "
                                    "and 256 ports as its driver describes them, written to "));
    const std::string html = ReadWhole(page);
    // The closing bracket is left out of the searched text, so a section counts whatever
    // attributes follow its class.
    EXPECT_EQ(Count(html, "<section class=\"board\""), 256u);
    EXPECT_THAT(html, HasSubstr("<h4 id=\"board-256\">Board 256</h4>"));
    // With one port on each board, COM256 belongs to the 256th board, the first one past 255.
    EXPECT_THAT(html, HasSubstr("<dt>Why it failed</dt><dd><ul><li>enumeration, COM256: a board beyond the most the table "
                                "holds, 255: 0x80004005 E_FAIL</li></ul></dd>"));
    EXPECT_THAT(html, HasSubstr("<dt>Boards</dt><dd>256 in the rack</dd>"));
}

TEST_F(ReportTool, FieldRackMarksWhatItListsWhereThePageShowsIt) {
    const std::string page = Scratch("page.html");
    ASSERT_EQ(Run({"report", Golden("field-rack.json"), "--html", page}).exitCode, 0);
    const std::string html = ReadWhole(page);
    EXPECT_THAT(html, HasSubstr("<td>4294967295 <span class=\"mark not-reported-value\">"));
    // Together with the line above: the number is on the page with its mark, and no cell ends
    // straight after it, which an unmarked one would.
    EXPECT_THAT(html, Not(HasSubstr("<td>4294967295<")));
    // The value is 64 characters long with its exclamation mark, one more than the subject
    // expected in the planted list. Its apostrophe must arrive escaped.
    EXPECT_THAT(html, HasSubstr("<dd>A name of sixty-four bytes, so that the driver&#39;s buffer is full! <span class=\"mark cut\">"));
    EXPECT_THAT(html, HasSubstr("<caption>Ports of (empty name)</caption>"));
}

TEST_F(ReportTool, CaptureShowsReadsItsDriverDoesNotKnowApartFromRefusals) {
    ASSERT_EQ(Run({"capture", Example("lab-rack.json"), "--output", Scratch("capture.json")}).exitCode, 0);
    const std::string captured = Scratch("captured.html"), original = Scratch("original.html");
    ASSERT_EQ(Run({"report", Scratch("capture.json"), "--html", captured}).exitCode, 0);
    ASSERT_EQ(Run({"report", Example("lab-rack.json"), "--html", original}).exitCode, 0);
    const std::string capture = ReadWhole(captured), lab = ReadWhole(original);
    // One legend in the summary besides the marks of the hardware.
    EXPECT_EQ(Count(capture, "mark refused"), Count(lab, "mark refused"));
    // Each cell that the lab rack's page shows as "not reported" must be a "not asked" one in the
    // capture's page: five such cells mean six marks, one being the legend's. Without a mark the
    // subtraction wraps round to a huge number, and the comparison fails.
    EXPECT_EQ(Count(capture, "mark not-asked") - 1, Count(lab, "<td>not reported<") + Count(lab, "<dd>not reported<"));
    EXPECT_THAT(capture, HasSubstr("<dt>Reads not asked</dt><dd>"));
}

struct RefusedCase {
    const char* name;
    // Placeholders are needed because the cases are built before a test has its scratch folder.
    // The test body fills them in.
    std::vector<std::string> arguments;  // "{page}" the page, "{scratch}/..." a scratch file, "{lab}" the lab rack
    std::string message;                 // a part of the one line on standard error
    int exitCode = 3;                    // bad input; 2 a bad command line
};

void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }

class RefusedReport : public ReportTool, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedReport, ExitsWithOneLineAndWritesNoPage) {
    // Each case prepares the files of all cases, though it reads at most two of them. The lab rack
    // has to be longer than 400 bytes, or this copy would be whole.
    WriteScratch("truncated-rack.json", ReadWhole(Example("lab-rack.json")).substr(0, 400));
    // Well-formed JSON that breaks a rule of the rack: 300 is outside 1 to 256. The message must
    // name the place as well as the value.
    WriteScratch("bad-com.json", R"({"builtInPorts": [{"com": 300, "attributes": {}}]})");
    WriteScratch("truncated-store.json", R"({"format": "serialkiv-memstore", "version": 1, "objects": [)");
    ASSERT_EQ(Run({"detect", Example("lab-rack.json"), "--store", Scratch("lab-store.json")}).exitCode, 0);
    ASSERT_EQ(Run({"detect", Example("uart-types.json"), "--store", Scratch("uart-store.json")}).exitCode, 0);
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "{page}") argument = Scratch("page.html");
        if (argument == "{lab}") argument = Example("lab-rack.json");
        // `rfind` from position 0 matches at the start alone, and 10 is the length of
        // "{scratch}/": "{scratch}/none.json" becomes the scratch path of none.json. The other two
        // placeholders must be the whole argument.
        if (argument.rfind("{scratch}/", 0) == 0) argument = Scratch(argument.substr(10));
    }
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_THAT(OneLine(run.err), StartsWith("serialkiv-host: "));
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(run.out, "");
    // The scratch folder has no page before the run, so a page found here would come from the
    // refused command.
    EXPECT_FALSE(std::filesystem::exists(Scratch("page.html")));
}

// The two swapped files are valid JSON of the wrong kind, and the uart store is a proper store
// that was detected from a different rack than the one reported. The missing option alone is an
// error of the command line, with exit code 2 in place of the default 3.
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
