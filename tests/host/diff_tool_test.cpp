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

// Each test starts from the same two rack files, which differ in two facts: the KIV_Name of the
// board with UniqueId 8738 and the RxFIFO answer of COM4. The expected texts below spell both out,
// so an edit to either rack has to be carried into them.
class DiffTool : public HostToolTest {
protected:
    void SetUp() override {
        // The base class creates the scratch folder. It has to come first, because WriteScratch
        // does not check its stream and would leave no file in a folder that is not there.
        HostToolTest::SetUp();
        // The identities in the expected texts come from these numbers: 4660 is 0x1234, giving
        // 1234Quad, and 8738 is 0x2222, giving 2222Dual. SerialNumber 26 is 0x1A, hence "Dual
        // (SN:1A)".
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
        // All stores of a test land in the one scratch folder, so two of them need two names.
        // EXPECT is used because ASSERT cannot return from a function with a result; after a
        // failed detection the caller still gets the path.
        const std::string store = Scratch(name);
        EXPECT_EQ(Run({"detect", rack, "--store", store}).exitCode, 0);
        return store;
    }

    // Both members hold full paths, ready to be arguments of the tool, not the JSON text.
    std::string rack_;
    std::string changed_;
};

// Whether `text` holds anything a terminal acts on or that reorders a line:
// a C0 control but the line end, DEL, a C1 control, a bidirectional override.
bool ActsOnATerminal(const std::string& text) {
    // Where char is signed, a byte from 0x80 up is negative and would pass as less than 0x20, so
    // without the cast any UTF-8 text beyond ASCII would count as a control.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
    // In UTF-8 these characters take several bytes, so they are searched as sequences: U+009B,
    // U+0085 and U+202E. They are the three that the capture in the next test carries; another one
    // added there needs its own search here.
    return text.find("\xc2\x9b") != std::string::npos || text.find("\xc2\x85") != std::string::npos ||
           text.find("\xe2\x80\xae") != std::string::npos;
}

// A capture made to attack whoever reads the difference: every text it
// holds is shown escaped, in the difference and in the messages.
TEST_F(DiffTool, AHostileCaptureReachesTheTerminalEscaped) {
    // In a raw string the backslashes stay as written, so the file holds plain JSON escapes and
    // the control characters come into being only when the tool parses it.
    const std::string hostile = R"(\u001b]0;owned\u0007\u001b[2J\r\b\u0000\u009b31m\u0085\u202e)";
    // The board is the same in both files. Only the value of the oddly named attribute differs,
    // the number 1 here and the bytes 1b ff in the other file, so that attribute's name has to
    // appear in the difference.
    const std::string before = WriteScratch("before.json", R"({"boards": [{"attributes": {"UniqueId": 7, "KIV_Name": "Twin)" + hostile +
                                                               R"("}, "ports": [{"com": 3, "attributes": {"Mode)" + hostile + R"(": 1}}]}]})");
    const std::string after = WriteScratch("after.json", R"({"boards": [{"attributes": {"UniqueId": 7, "KIV_Name": "Twin)" + hostile +
                                                             R"("}, "ports": [{"com": 3, "attributes": {"Mode)" + hostile +
                                                             R"(": {"bytes": "1bff"}}}]}]})");
    const ToolRun run = Run({"diff", before, after});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_FALSE(ActsOnATerminal(run.out)) << run.out;
    EXPECT_THAT(run.out, HasSubstr("Mode\\x1b]0;owned\\x07\\x1b[2J\\x0d\\x08\\x00\\u009b31m\\u0085\\u202e: 1 -> {\"bytes\":\"1bff\"}"));
    // JSON output stays exact JSON: the texts as they are.
    const ToolRun asJson = Run({"diff", before, after, "--json"});
    // The zero byte is appended as a string of its own, since a literal converted to std::string
    // would end at it. The literal is split before "31m" because a hex escape takes every hex
    // digit that follows, and \x9b31 would be one escape.
    EXPECT_EQ(asJson.Json().at("ports").at(0).at("values").at(0).at("name"), "Mode\x1b]0;owned\x07\x1b[2J\r\b" + std::string(1, '\0') +
                                                                                 "\xc2\x9b" "31m\xc2\x85\xe2\x80\xae");

    // A refusal quotes the key and the value, each bounded and escaped.
    const std::string badKey = WriteScratch("bad-key.json", R"({"builtInPorts": [{"com": 1, ")" + hostile + std::string(5000, 'k') + R"(": 1}]})");
    const std::string longNumber = WriteScratch("long-number.json", R"({"builtInPorts": [{"com": )" + std::string(5000, '7') + "}]}");
    // The second rack is valid, so the refusal can only be about the first file. Each bad text has
    // 5000 repeated characters; a message that quoted it whole would be far beyond the limit of
    // 400 bytes.
    for (const std::string& file : {badKey, longNumber}) {
        const ToolRun refused = Run({"diff", file, rack_});
        EXPECT_EQ(refused.exitCode, 3) << file;
        EXPECT_FALSE(ActsOnATerminal(refused.err)) << refused.err;
        EXPECT_LT(refused.err.size(), 400u) << refused.err;
    }
    EXPECT_THAT(Run({"diff", badKey, rack_}).err, HasSubstr("unknown key \"\\x1b]0;owned\\x07"));
    // The message gives the length of the number it shortens, here the 5000 sevens.
    EXPECT_THAT(Run({"diff", longNumber, rack_}).err, HasSubstr("(5000 bytes)"));

    // The other commands' text output, with the names the module wrote from it.
    const ToolRun detect = Run({"detect", before, "--trace"});
    // Control characters in a name are no input error: the detection has to succeed and still
    // print them escaped.
    EXPECT_EQ(detect.exitCode, 0) << detect.err;
    EXPECT_FALSE(ActsOnATerminal(detect.out)) << detect.out;
}

TEST_F(DiffTool, ExitsZeroWhenAlikeAndOneWhenTheyDiffer) {
    const std::string store = StoreOf(rack_, "before.json");
    const std::string changedStore = StoreOf(changed_, "after.json");
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        int exitCode;
        // The whole of standard output, compared for equality, so an extra or missing line fails
        // the case.
        std::string out;
    };
    // The last two cases show one change through both kinds of input. The racks name the board
    // that COM4 is on and show the refused read as null; the stores name the port alone and show
    // 0xFFFFFFFF. The stores also list the parent, whose Children name the renamed board, and
    // count it as the other object.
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
        // Finding a difference is no failure: standard error stays empty with exit status 1 as
        // well.
        EXPECT_EQ(run.err, "") << test.name;
    }
}

TEST_F(DiffTool, JsonCarriesTheDifferenceAndTheStatus) {
    const ToolRun run = Run({"diff", rack_, changed_, "--json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const json result = run.Json();
    EXPECT_EQ(result["command"], "diff");
    // The status name tells that the comparison itself worked, while the exit status 1 and "equal"
    // tell its outcome.
    EXPECT_EQ(result["statusName"], "S_OK");
    EXPECT_EQ(result["inputs"], "racks");
    EXPECT_EQ(result["equal"], false);
    EXPECT_EQ(result["boards"][0]["change"], "renamed");
    // The whole object is compared, so an added key fails too. The null in "after" is the refused
    // read, and "refusal" says that it is new.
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
    // Half of the text ends inside the JSON, so parsing fails. The expected message stops at "line
    // " because the position depends on the length of the store.
    const std::string truncated = WriteScratch("truncated.json", storeText.substr(0, storeText.size() / 2));
    const std::string neither = WriteScratch("neither.json", R"({"objects": []})");
    const std::string list = WriteScratch("list.json", "[1, 2]");
    const std::string badRack = WriteScratch("bad-rack.json", R"({"boards": [{"ports": []}]})");
    // The format is the right one, so the file is taken for a store and is refused only for its
    // version. In the same way the "boards" key makes bad-rack.json a rack before its empty port
    // list is refused.
    const std::string badStore = WriteScratch("bad-store.json", R"({"format": "serialkiv-memstore", "version": 2, "objects": []})");
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        std::string message;
    };
    // The faulty file is first in some cases and second in others, and the message has to name
    // that file either way.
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
        // OneLine puts "(not one line) " in front of a text that is not exactly one line, so a
        // message of several lines fails here as well.
        EXPECT_THAT(OneLine(run.err), StartsWith(test.message)) << test.name;
    }
}

}  // namespace
