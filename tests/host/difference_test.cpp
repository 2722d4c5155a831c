// The comparison of two racks and of two stores, through its text: each
// case a pair of inputs and every line the difference must print.
#include <gtest/gtest.h>

#include <string>

#include "difference_output.h"
#include "memory_store.h"
#include "rack.h"
#include "rack_diff.h"
#include "serialkiv/identifiers.h"
#include "store_diff.h"
#include "store_names.h"
#include "text_encoding.h"

namespace {

using hostdiff::Difference;

// Two boards and a built-in port. The Quad board sits in slot 3 of chassis
// 1, the Dual board knows its serial number only.
constexpr const char* kRack = R"({
  "builtInPorts": [{"com": 1}],
  "boards": [
    {"attributes": {"UniqueId": 4660, "KIV_Name": "Quad", "SlotNumber": 3, "ChassisNumber": 1, "RxFIFO": 32},
     "ports": [{"com": 3}, {"com": 4}]},
    {"attributes": {"UniqueId": 43981, "KIV_Name": "Dual", "SerialNumber": 26, "RxFIFO": 16},
     "ports": [{"com": 9}, {"com": 10}]}
  ]
})";

// kRack with each `from` replaced by its `to`.
std::string Edited(std::initializer_list<std::pair<std::string, std::string>> edits) {
    // Works on a copy, and the edits apply in order, each to the result of those before it.
    std::string rack = kRack;
    for (const auto& [from, to] : edits) {
        // Only the first occurrence is replaced, so `from` needs enough context to hit the right
        // place: "RxFIFO" alone would reach the Quad board and never the Dual one.
        const std::size_t at = rack.find(from);
        // A text that is not found fails the test by name. The check below then skips the edit,
        // because replace would throw at npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) rack.replace(at, from.size(), to);
    }
    return rack;
}

// The argument order sets the direction of the arrows: the value of `before` stands on the left.
// The tests share this function's name as their suite name, which does not clash, since gtest
// joins suite and test name into the class it declares.
Difference RackDifference(const std::string& before, const std::string& after) {
    return hostdiff::DiffRacks(simserial::ParseRack(before, "A"), simserial::ParseRack(after, "B"));
}

// A text of the 63 bytes the module keeps of an answer.
const std::string kKept(63, 'L');

// Both inputs are rack JSON and not file names: these tests call the comparison directly, without
// a process or a scratch folder.
struct RackCase {
    const char* name;
    std::string before;
    std::string after;
    // The complete text with its closing count line, so a change reported twice or in the wrong
    // order fails the case.
    std::string lines;
};

// The cases fix how things are paired. Ports pair by COM number. Boards of one UniqueId are the
// same board, renamed if the KIV_Name differs; a board with another UniqueId on the same ports is
// a replacement, even if one port is gone. What changed for a whole board is listed once under it,
// while a port that moves lists every value that it sees change. A board named "Built-In" counts
// as no board.
TEST(RackDifference, ShowsEachChangeAsADetectionSeesIt) {
    // Identities are the UniqueId in hex followed by the KIV_Name: 43981 is abcd, giving abcdDual,
    // 43982 gives abceDual and 255 gives ffOctal. The name in quotes adds the place or the serial
    // number, the latter in hex too: 26 becomes SN:1A and 27 becomes SN:1B. Attribute lines keep
    // decimal, as in "SerialNumber: 26 -> 27".
    const RackCase cases[] = {
        {"the same rack written otherwise", kRack,
         // One board described in two parts: the UniqueId groups them into one.
         R"({"boards": [
              {"attributes": {"UniqueId": 4660, "KIV_Name": "Quad", "SlotNumber": 3, "ChassisNumber": 1, "RxFIFO": 32},
               "ports": [{"com": 3}]},
              {"attributes": {"UniqueId": 43981, "KIV_Name": "Dual", "SerialNumber": 26, "RxFIFO": 16},
               "ports": [{"com": 10}, {"com": 9}]},
              {"attributes": {"UniqueId": 4660, "KIV_Name": "Quad", "SlotNumber": 3, "ChassisNumber": 1, "RxFIFO": 32},
               "ports": [{"com": 4}]}],
             "builtInPorts": [{"com": 1}]})",
         "No differences.\n"},
        {"a board added", kRack,
         Edited({{R"(]}
  ])", R"(]},
    {"attributes": {"UniqueId": 255, "KIV_Name": "Octal", "SlotNumber": 0}, "ports": [{"com": 12}]}
  ])"}}),
         "board added: ffOctal (\"Octal (Slot 0)\")\n"
         "port added: COM12 (on ffOctal)\n"
         "Differences: 1 board, 1 port.\n"},
        {"a board removed, its ports gone", kRack,
         Edited({{R"(,
    {"attributes": {"UniqueId": 43981, "KIV_Name": "Dual", "SerialNumber": 26, "RxFIFO": 16},
     "ports": [{"com": 9}, {"com": 10}]})", ""}}),
         "board removed: abcdDual (\"Dual (SN:1A)\")\n"
         "port removed: COM9 (on abcdDual)\n"
         "port removed: COM10 (on abcdDual)\n"
         "Differences: 1 board, 2 ports.\n"},
        {"a board renamed: the same UniqueId under another KIV_Name", kRack, Edited({{R"("Dual")", R"("Duo")"}}),
         "board renamed: abcdDual -> abcdDuo\n"
         "  BoardName: \"Dual (SN:1A)\" -> \"Duo (SN:1A)\"\n"
         "  KIV_Name: \"Dual\" -> \"Duo\"\n"
         "Differences: 1 board.\n"},
        {"a board moved to another slot: listed once, not on each port", kRack,
         Edited({{R"("SlotNumber": 3)", R"("SlotNumber": 5)"}}),
         "board changed: 1234Quad\n"
         "  BoardName: \"Quad (Chassis 1, Slot 3)\" -> \"Quad (Chassis 1, Slot 5)\"\n"
         "  SlotNumber: 3 -> 5\n"
         "Differences: 1 board.\n"},
        {"a board swapped for another of another UniqueId: each fact once, not on each port", kRack,
         Edited({{"43981", "43982"}, {R"("SerialNumber": 26)", R"("SerialNumber": 27)"}}),
         "board replaced: abcdDual -> abceDual\n"
         "  BoardName: \"Dual (SN:1A)\" -> \"Dual (SN:1B)\"\n"
         "  UniqueId: 43981 -> 43982\n"
         "  SerialNumber: 26 -> 27\n"
         "Differences: 1 board.\n"},
        {"a swapped board that also lost a port", kRack,
         Edited({{"43981", "43982"}, {R"([{"com": 9}, {"com": 10}])", R"([{"com": 9}])"}}),
         "board replaced: abcdDual -> abceDual\n"
         "  UniqueId: 43981 -> 43982\n"
         "port removed: COM10 (on abcdDual)\n"
         "Differences: 1 board, 1 port.\n"},
        {"a board whose ports became built-in: its ports moved to no board", kRack,
         Edited({{R"("Dual")", R"("Built-In")"}}),
         "board removed: abcdDual (\"Dual (SN:1A)\")\n"
         "port moved: COM9 from abcdDual to no board\n"
         "  KIV_Name: \"Dual\" -> \"Built-In\"\n"
         "port moved: COM10 from abcdDual to no board\n"
         "  KIV_Name: \"Dual\" -> \"Built-In\"\n"
         "Differences: 1 board, 2 ports.\n"},
        {"the reverse: built-in ports that became a board", Edited({{R"("Dual")", R"("Built-In")"}}), kRack,
         "board added: abcdDual (\"Dual (SN:1A)\")\n"
         "port moved: COM9 from no board to abcdDual\n"
         "  KIV_Name: \"Built-In\" -> \"Dual\"\n"
         "port moved: COM10 from no board to abcdDual\n"
         "  KIV_Name: \"Built-In\" -> \"Dual\"\n"
         "Differences: 1 board, 2 ports.\n"},
        {"texts alike in the 63 bytes the module keeps", Edited({{R"("Dual")", R"(")" + kKept + R"( and one tail")"}}),
         Edited({{R"("Dual")", R"(")" + kKept + R"( and another")"}}), "No differences.\n"},
        {"a text cut where the module cuts it, and one cut at its zero byte",
         kRack, Edited({{R"({"com": 10})", R"({"com": 10, "attributes": {"Isolation": ")" + kKept + R"( and more", "Standard": "RS\u0000-485"}})"}}),
         "port changed: COM10 (on abcdDual)\n"
         "  Isolation: (not described) -> \"" + kKept + "\" (cut where the module cuts it)\n"
         "  Standard: (not described) -> \"RS\" (cut where the module cuts it)\n"
         "Differences: 1 port.\n"},
        {"a port moved to the other board", kRack,
         Edited({{R"([{"com": 3}, {"com": 4}])", R"([{"com": 3}])"}, {R"({"com": 10}])", R"({"com": 10}, {"com": 4}])"}}),
         "port moved: COM4 from 1234Quad to abcdDual\n"
         "  ChassisNumber: 1 -> (not described)\n"
         "  KIV_Name: \"Quad\" -> \"Dual\"\n"
         "  RxFIFO: 32 -> 16\n"
         "  SerialNumber: (not described) -> 26\n"
         "  SlotNumber: 3 -> (not described)\n"
         "  UniqueId: 4660 -> 43981\n"
         "Differences: 1 port.\n"},
        {"a built-in port put on a board", kRack,
         Edited({{R"([{"com": 1}])", "[]"}, {R"({"com": 10}])", R"({"com": 10}, {"com": 1}])"}}),
         "port moved: COM1 from no board to abcdDual\n"
         "  KIV_Name: \"Built-In\" -> \"Dual\"\n"
         "  RxFIFO: (not described) -> 16\n"
         "  SerialNumber: (not described) -> 26\n"
         "  UniqueId: (not described) -> 43981\n"
         "Differences: 1 port.\n"},
        {"a value changed on one port", kRack, Edited({{R"({"com": 9})", R"({"com": 9, "attributes": {"RxFIFO": 8}})"}}),
         "port changed: COM9 (on abcdDual)\n"
         "  RxFIFO: 16 -> 8\n"
         "Differences: 1 port.\n"},
        {"a read refused", kRack, Edited({{R"({"com": 4})", R"({"com": 4, "attributes": {"RxFIFO": null}})"}}),
         "port changed: COM4 (on 1234Quad)\n"
         "  RxFIFO: 32 -> null (a refused read appeared)\n"
         "Differences: 1 port.\n"},
        {"a refused read answered", Edited({{R"({"com": 4})", R"({"com": 4, "attributes": {"RxFIFO": null}})"}}), kRack,
         "port changed: COM4 (on 1234Quad)\n"
         "  RxFIFO: null -> 32 (a refused read went)\n"
         "Differences: 1 port.\n"},
        {"the driver's faults", kRack, Edited({{R"("builtInPorts")", R"("driver": {"failRequests": [7, 3]}, "builtInPorts")"}}),
         "driver changed:\n"
         "  failRequests: [] -> [3, 7]\n"
         "Differences: 1 driver setting.\n"},
    };
    // The case name is printed on a failure, since all the cases share this one expectation.
    for (const RackCase& test : cases) {
        EXPECT_EQ(hostdiff::DifferenceText(RackDifference(test.before, test.after)), test.lines) << test.name;
    }
}

TEST(RackDifference, JsonGivesBothSidesAndTheRefusal) {
    // Three facts change: COM4 loses its RxFIFO answer and gains an Isolation text, and the Dual
    // board gets another name. The first two belong in "ports", the last in "boards".
    const Difference difference =
        RackDifference(kRack, Edited({{R"({"com": 4})", R"({"com": 4, "attributes": {"RxFIFO": null, "Isolation": "2 kV"}})"},
                                      {R"("Dual")", R"("Duo")"}}));
    const nlohmann::json json = hostdiff::DifferenceJson(difference);
    EXPECT_EQ(json["inputs"], "racks");
    EXPECT_EQ(json["equal"], false);
    EXPECT_EQ(json["boards"][0]["change"], "renamed");
    // The identity and the displayed name are separate keys, so a reader of the JSON need not take
    // the text form apart.
    EXPECT_EQ(json["boards"][0]["before"], (nlohmann::json{{"identity", "abcdDual"}, {"name", "Dual (SN:1A)"}}));
    EXPECT_EQ(json["boards"][0]["after"]["identity"], "abcdDuo");
    // Isolation has no "before" key because the first rack does not describe it, whereas the null
    // of RxFIFO is a refused read. The two must stay distinct: writing null for a missing value
    // would make it look like a refusal.
    EXPECT_EQ(json["ports"], nlohmann::json::parse(R"([{"change": "changed", "port": "COM4", "boardBefore": "1234Quad",
        "boardAfter": "1234Quad", "values": [{"name": "Isolation", "after": "2 kV"},
        {"name": "RxFIFO", "before": 32, "after": null, "refusal": "appeared"}]}])"));
    // With no driver change the key is still there, as an empty array.
    EXPECT_EQ(json["driver"], nlohmann::json::array());
    // A replaced board together with a text longer than the 63 bytes kept, put on COM10 alone.
    const nlohmann::json swapped = hostdiff::DifferenceJson(RackDifference(
        kRack, Edited({{"43981", "43982"}, {R"({"com": 10})", R"({"com": 10, "attributes": {"Isolation": ")" + kKept + R"( and more"}})"}})));
    EXPECT_EQ(swapped["boards"][0]["change"], "replaced");
    // COM9 must not be listed, as the new UniqueId is reported with the board. This is an ASSERT
    // because the next line reads element 0, which has to exist.
    ASSERT_EQ(swapped["ports"].size(), 1u);
    // The value is the 63 kept bytes without " and more", and "afterCut" marks that something was
    // dropped. No "beforeCut" is expected, since the first rack gives no Isolation.
    EXPECT_EQ(swapped["ports"][0]["values"][0], (nlohmann::json{{"name", "Isolation"}, {"after", kKept}, {"afterCut", true}}));
    EXPECT_TRUE(hostdiff::DifferenceJson(RackDifference(kRack, kRack))["equal"].get<bool>());
}

// A text that is no UTF-8 stays as its bytes, the way a rack gives it.
TEST(RackDifference, TextsThatAreNoUtf8ShowTheirBytes) {
    // The byte ff occurs in no UTF-8 text, so the two bytes 52 ff cannot be shown as characters,
    // although 52 alone is the letter R.
    const Difference difference =
        RackDifference(kRack, Edited({{R"({"com": 10})", R"({"com": 10, "attributes": {"Standard": {"bytes": "52ff"}}})"}}));
    EXPECT_EQ(hostdiff::DifferenceText(difference),
              "port changed: COM10 (on abcdDual)\n  Standard: (not described) -> {\"bytes\":\"52ff\"}\n"
              "Differences: 1 port.\n");
    // JSON output has the same "bytes" object that the rack was written with, so the value can be
    // put back into a rack as it is.
    EXPECT_EQ(hostdiff::DifferenceJson(difference)["ports"][0]["values"][0]["after"], (nlohmann::json{{"bytes", "52ff"}}));
}

// Stores built as a detection leaves them: a parent, boards hung under it,
// port objects on their own.
class StoreDifference : public ::testing::Test {
protected:
    // What a case can vary about a board. The identity is given whole here, not derived from a
    // UniqueId and a name as with the racks, and kNone stands for a slot or serial number that is
    // not known.
    struct Board {
        std::u16string identity;
        U32 slot;
        U32 serial;
    };

    // Makes one parent, the boards in the given order and one port for each entry of `rxFifos`.
    // The order of calls decides which identifiers the objects get, and through them what the
    // cases prove.
    static void Fill(memstore::MemoryStore& store, const std::vector<Board>& boards, const std::vector<U32>& rxFifos,
                     U32 firstNumber) {
        // Added before the numbering is changed, so the parent has the same identifier in both
        // stores. The expected texts name it by that identifier.
        const ObjectId parent = store.AddObject(kParentClassId);
        // From here on new objects are numbered from `firstNumber`. Different values give the same
        // boards and ports other identifiers in the two stores.
        store.SetNextObjectNumber(firstNumber);
        std::vector<ObjectId> children;
        for (const Board& board : boards) {
            const ObjectId id = store.AddObject(BoardClassId);
            store.SetValue(id, PropBoardIdentity, board.identity);
            // The name is built from the identity, so a renamed board shows two changed values,
            // BoardName and BoardIdentity.
            store.SetValue(id, PropBoardName, u"Board " + board.identity);
            store.SetValue(id, PropSlotNumber, board.slot);
            store.SetValue(id, PropSerialNumber, board.serial);
            // The link is stored on both sides: each board refers to its parent here, and the
            // parent gets its list of children after the loop.
            store.SetReferences(id, RefParents, {parent});
            children.push_back(id);
        }
        // Set once all the boards exist, since their identifiers are known only then. The order of
        // `boards` becomes the order of the Children lines in the expected texts.
        store.SetReferences(parent, RefChildren, children);
        // The position names the port: entry 0 is COM1 and entry 1 is COM2. Leaving out the last
        // entry therefore removes a port, while leaving out an earlier one would rename those
        // after it. Ports get no reference to a board, and their expected lines name none.
        for (std::size_t i = 0; i < rxFifos.size(); ++i) {
            const ObjectId port = store.AddObject(PortClassId);
            // The name is plain ASCII, which is valid UTF-8, so the conversion has a result to
            // dereference.
            store.SetValue(port, PropPortName, *memstore::Utf16FromUtf8("COM" + std::to_string(i + 1)));
            store.SetValue(port, PropRxFifo, rxFifos[i]);
        }
    }

    // Builds both stores, compares them and returns the text. Only the first store's numbering can
    // be chosen; the second starts at 2, as does the first by default.
    static std::string Lines(const std::vector<Board>& boardsBefore, const std::vector<U32>& portsBefore,
                             const std::vector<Board>& boardsAfter, const std::vector<U32>& portsAfter,
                             U32 firstNumberBefore = 2) {
        memstore::MemoryStore from;
        memstore::MemoryStore to;
        Fill(from, boardsBefore, portsBefore, firstNumberBefore);
        Fill(to, boardsAfter, portsAfter, 2);
        return hostdiff::DifferenceText(hostdiff::DiffStores(from, to));
    }

    // Serves two purposes: as a slot or serial number it means not known, and as the RxFifo of a
    // port it is what a refused read leaves, which the difference prints as 0xFFFFFFFF.
    static constexpr U32 kNone = 0xFFFFFFFFu;
    // One board known by its slot and one by its serial number, so the cases cover both kinds.
    const Board quad{u"1234Quad", 3, kNone};
    const Board dual{u"abcdDual", kNone, 26};
};

TEST_F(StoreDifference, MatchesBoardsByIdentityAndPortsByName) {
    struct Case {
        const char* name;
        // The text that was produced, not an input: Lines runs while the table is being built, so
        // all the comparisons are done before the first expectation is checked.
        std::string lines;
        std::string expected;
    };
    // The first case numbers one store from 100 and the other from 2, and still nothing differs:
    // boards match by identity, ports by name, and Children are shown as identities. Adding,
    // removing or renaming a board changes that list, so the parent appears as one other object. A
    // new slot leaves the list alone, so only the board is reported.
    const Case cases[] = {
        {"the same objects under other identifiers",
         Lines({quad, dual}, {16, 16}, {quad, dual}, {16, 16}, 100), "No differences.\n"},
        {"a board added", Lines({quad}, {16}, {quad, dual}, {16}),
         "board added: abcdDual (\"Board abcdDual\")\n"
         "object changed: parent {00000001-0000-0000-806D-656D73746F72}\n"
         "  Children: [board 1234Quad] -> [board 1234Quad, board abcdDual]\n"
         "Differences: 1 board, 1 other object.\n"},
        {"a board removed", Lines({quad, dual}, {16}, {dual}, {16}),
         "board removed: 1234Quad (\"Board 1234Quad\")\n"
         "object changed: parent {00000001-0000-0000-806D-656D73746F72}\n"
         "  Children: [board 1234Quad, board abcdDual] -> [board abcdDual]\n"
         "Differences: 1 board, 1 other object.\n"},
        {"a board renamed in its place", Lines({dual}, {}, {{u"abcdDuo", kNone, 26}}, {}),
         "board renamed: abcdDual -> abcdDuo\n"
         "  BoardName: \"Board abcdDual\" -> \"Board abcdDuo\"\n"
         "  BoardIdentity: \"abcdDual\" -> \"abcdDuo\"\n"
         "object changed: parent {00000001-0000-0000-806D-656D73746F72}\n"
         "  Children: [board abcdDual] -> [board abcdDuo]\n"
         "Differences: 1 board, 1 other object.\n"},
        {"a board moved to another slot", Lines({quad}, {}, {{u"1234Quad", 5, kNone}}, {}),
         "board changed: 1234Quad\n"
         "  SlotNumber: 3 -> 5\n"
         "Differences: 1 board.\n"},
        {"a value changed", Lines({}, {16, 16}, {}, {16, 8}),
         "port changed: COM2\n"
         "  RxFifo: 16 -> 8\n"
         "Differences: 1 port.\n"},
        {"a read refused", Lines({}, {16}, {}, {kNone}),
         "port changed: COM1\n"
         "  RxFifo: 16 -> 0xFFFFFFFF (a refused read appeared)\n"
         "Differences: 1 port.\n"},
        {"a port gone", Lines({}, {16, 16}, {}, {16}), "port removed: COM2\nDifferences: 1 port.\n"},
    };
    // `expected` comes second, so on a failure gtest prints the produced text first.
    for (const Case& test : cases) EXPECT_EQ(test.lines, test.expected) << test.name;
}

}  // namespace
