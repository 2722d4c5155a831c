// Board display names composed from what the simulated driver reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "inventory/board_display_names.h"
#include "inventory/inventory_fixture.h"

namespace {

using nlohmann::json;

// An empty optional leaves the attribute out of the rack, so the driver does not answer for it and
// the record holds kNotReported.
struct NameCase {
    std::string kivName;
    std::optional<std::int64_t> slot, chassis, serial;
    std::string displayName;
};

TEST_F(InventoryTest, DisplayNamesShowChassisAndSlotOrElseTheSerialNumber) {
    const std::string longName(60, 'L');
    // A slot decides the form: with a chassis both are shown, without one the slot alone. The
    // serial number, in upper-case hex, serves only when there is no slot, and a chassis by itself
    // shows nothing. Zero is a real slot, and negative numbers keep their sign. The long name has
    // 60 characters, so just " (C" still fits into the 63.
    const NameCase cases[] = {
        {"X", 3, 1, {}, "X (Chassis 1, Slot 3)"},
        {"X", 3, {}, {}, "X (Slot 3)"},
        {"X", {}, 1, 0xABCDEF, "X (SN:ABCDEF)"},
        {"X", {}, 1, {}, "X"},
        {"X", 3, 1, 0x1A, "X (Chassis 1, Slot 3)"},
        {"X", 3, {}, 0x1A, "X (Slot 3)"},
        {"X", 0, {}, {}, "X (Slot 0)"},
        {"X", {}, {}, 0x1A, "X (SN:1A)"},
        {"X", -2, -3, {}, "X (Chassis -3, Slot -2)"},
        {"X", {}, {}, {}, "X"},
        {longName, 3, 1, {}, (longName + " (Chassis 1, Slot 3)").substr(0, 63)},
    };
    json boards = json::array();
    for (unsigned i = 0; i < std::size(cases); ++i) {
        json attributes = {{"KIV_Name", cases[i].kivName}};
        if (cases[i].slot) attributes["SlotNumber"] = *cases[i].slot;
        if (cases[i].chassis) attributes["ChassisNumber"] = *cases[i].chassis;
        if (cases[i].serial) attributes["SerialNumber"] = *cases[i].serial;
        // Boards are numbered by their lowest port, so case i becomes board i + 1.
        boards.push_back(BoardOnItsOwnPort(i + 1, attributes));
    }
    ASSERT_EQ(Enumerate({{"boards", boards}}), status::Ok);
    ASSERT_EQ(BoardTable.Count, std::size(cases));
    // Marked after the enumeration, which writes BusType itself.
    std::memset(Board(std::size(cases))->BusType, '#', sizeof(BoardRecord::BusType));

    EXPECT_EQ(BuildBoardDisplayNames(), status::Ok);
    for (unsigned i = 0; i < std::size(cases); ++i) EXPECT_EQ(Board(i + 1)->DisplayName, cases[i].displayName);
    EXPECT_EQ(Board(std::size(cases))->BusType[0], '#') << "the long name stays inside its field";
}

TEST_F(InventoryTest, WithoutBoardsNoNameIsComposed) {
    std::strcpy(Board(1)->DisplayName, "earlier");
    // The count alone says how many records are in use; the name left in record 1 must not matter.
    BoardTable.Count = 0;
    EXPECT_EQ(BuildBoardDisplayNames(), status::Ok);
    EXPECT_STREQ(Board(1)->DisplayName, "earlier");
}

}  // namespace
