// The tools name a board as the module does: on every rack of the tests,
// the identity texts and display names that `diff` gives its boards are
// those a detection of the rack keeps in its board table, board for board
// and in the same order. Both compose them with contract/board_texts.h;
// this holds the rest, what is read through which port and what is kept of
// each answer, against the module's own enumeration.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inventory/board_display_names.h"
#include "inventory/inventory_fixture.h"
#include "rack_diff.h"
#include "support/prefix_file.h"

namespace {

using hostdiff::BoardName;
using nlohmann::json;

std::string FileText(const char* dosPath) {
    std::ifstream file(PrefixFile(dosPath), std::ios::binary);
    EXPECT_TRUE(file) << dosPath << " cannot be read";
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Racks as support engineers get them: boards sharing a UniqueId, a board
// that reports no ports, names that are no UTF-8 or carry a zero byte or
// run past what the module keeps, places and serial numbers half reported.
const json kFieldRacks[] = {
    {{"boards",
      {RackBoard({{"UniqueId", 7}, {"KIV_Name", "Twin"}, {"SlotNumber", 2}}, {RackPort(3), RackPort(4)}),
       RackBoard({{"UniqueId", 7}, {"KIV_Name", "Twin B"}, {"SerialNumber", 9}}, {RackPort(5)}),
       RackBoard({{"UniqueId", 7}, {"KIV_Name", "Twin"}}, {RackPort(2)}),
       RackBoard({{"UniqueId", 0xFFFFFFFFu}, {"KIV_Name", "All ones"}}, {RackPort(8)})}}},
    {{"boards",
      {RackBoard({{"UniqueId", 1}, {"KIV_Name", "Empty"}, {"NumberOfPorts", 0}, {"SerialNumber", 0}}, {RackPort(1)})}}},
    {{"boards",
      {RackBoard({{"UniqueId", 0x10}, {"KIV_Name", {{"bytes", "ff41fe"}}}, {"ChassisNumber", 1}}, {RackPort(3)}),
       RackBoard({{"UniqueId", 0x11}, {"KIV_Name", std::string("Cut\0here", 8)}, {"SlotNumber", 1}}, {RackPort(4)}),
       RackBoard({{"UniqueId", 0xABCDEF12u}, {"KIV_Name", std::string(70, 'N')}, {"SlotNumber", 3}, {"ChassisNumber", 4}},
                 {RackPort(5)}),
       RackBoard({{"UniqueId", 0x12}, {"KIV_Name", ""}, {"SlotNumber", 0xFFFFFFFEu}, {"ChassisNumber", 0x80000000u}},
                 {RackPort(6)}),
       RackBoard({{"UniqueId", 0x13}, {"KIV_Name", nullptr}, {"SlotNumber", 1}}, {RackPort(7)}),
       RackBoard({{"UniqueId", 0x14}, {"KIV_Name", 5}}, {RackPort(9)}),
       RackBoard({{"UniqueId", 0x15}, {"KIV_Name", "Odd"}, {"SerialNumber", nullptr}, {"SlotNumber", "3"}},
                 {RackPort(10)})}},
     {"builtInPorts", {RackPort(1, {{"KIV_Name", "Built-In"}})}}},
};

// One board past the most the table holds: the detection fails, with the
// boards before it in the table.
json OnePastTheMostBoards() {
    json boards = json::array();
    for (unsigned com = 1; com <= kMostBoards + 1; ++com)
        boards.push_back(RackBoard({{"UniqueId", com}, {"KIV_Name", "B"}, {"SlotNumber", com}}, {RackPort(com)}));
    return {{"boards", boards}};
}

class BoardNamesAgree : public InventoryTest {
protected:
    // The names in the board table after a detection of the rack; a failed
    // detection leaves those of the boards it met.
    std::vector<BoardName> ModuleNames(const std::string& rack) {
        CloseDriverChannel(channel);
        simserial::LoadRackText(rack, "rack");
        EXPECT_EQ(OpenDriverChannel(channel), status::Ok);
        EnumeratePorts(channel);
        BuildBoardDisplayNames();
        std::vector<BoardName> names;
        for (U32 number = 1; number <= BoardTable.Count; ++number)
            names.push_back({Board(number)->IdentityText, Board(number)->DisplayName});
        return names;
    }

    // The names `diff` gives the boards of the rack, all added to none.
    static std::vector<BoardName> ToolNames(const std::string& rack) {
        const hostdiff::Difference difference =
            hostdiff::DiffRacks(simserial::ParseRack("{}", "none"), simserial::ParseRack(rack, "rack"));
        std::vector<BoardName> names;
        for (const hostdiff::BoardDifference& board : difference.boards) names.push_back(*board.after);
        return names;
    }

    void ExpectAlike(const std::string& rack, const std::string& name) {
        const std::vector<BoardName> module = ModuleNames(rack);
        EXPECT_FALSE(module.empty()) << name;
        EXPECT_EQ(ToolNames(rack), module) << name;
    }
};

TEST_F(BoardNamesAgree, OnTheExampleAndReportRacks) {
    for (const char* rack : {"C:\\vy-rt\\racks\\lab-rack.json", "C:\\vy-rt\\racks\\uart-types.json",
                             "C:\\vy-rt\\racks\\full-rack.json", "C:\\vy-rt\\racks\\report-golden-rack.json"})
        ExpectAlike(FileText(rack), rack);
}

TEST_F(BoardNamesAgree, OnFieldLikeRacks) {
    for (const json& rack : kFieldRacks) ExpectAlike(rack.dump(), rack.dump());
    ExpectAlike(OnePastTheMostBoards().dump(), "one board past the most");
    EXPECT_EQ(BoardTable.Count, kMostBoards);
}

}  // namespace
