// Port enumeration and board discovery against described racks: the
// requests in their order, the records they fill, and the failures.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "inventory/inventory_fixture.h"

namespace {

using nlohmann::json;

// The order is that of the requests, and tests depend on it. The first ten also pair by position
// with the settings that ReadsAPortThenItsNewBoardInTheirOrder compares, so MaxBaudRate has to
// stay last.
const char* const kPortNumbers[] = {"ForceFifoEnable", "FifoRxMin",     "FifoRxMax", "FifoRxDefault",
                                    "RxFIFO",          "FifoTxMin",     "FifoTxMax", "FifoTxDefault",
                                    "TxFIFO",          "TransceiverMode", "MaxBaudRate"};
const char* const kPortTexts[] = {"Standard", "VYPortNumber", "BusType", "KIV_Name"};
const char* const kBoardNumbers[] = {"SerialNumber", "NumberOfPorts", "SlotNumber", "ChassisNumber"};
const char* const kBoardTexts[] = {"KIV_Name", "Standard", "Isolation"};

// One request in a line: resource, code, attribute, input size, output size.
std::string Describe(const simserial::LoggedRequest& request) {
    // A request without input has an empty attribute name, which leaves two spaces in its line, as
    // in kListPorts.
    return request.resource.value_or("(none)") + " " + std::to_string(request.code) + " " + request.AttributeName() +
           " in " + std::to_string(request.inSize) + " out " + std::to_string(request.outSize) +
           (request.hadLength ? " +length" : "");
}

std::vector<std::string> DescribedLog() {
    std::vector<std::string> lines;
    for (const auto& request : simserial::Log()) lines.push_back(Describe(request));
    return lines;
}

// Code 2 reads a number into 4 bytes and code 3 a text into 64. The name is normally sent as a
// padded field of 64 bytes; "UniqueId" goes with its terminator alone, so its caller passes 9.
std::string Read(const std::string& port, unsigned code, const std::string& name, unsigned inSize = 64) {
    return port + " " + std::to_string(code) + " " + name + " in " + std::to_string(inSize) + " out " +
           (code == 2 ? "4" : "64") + " +length";
}

// The requests for a present port; `newBoard` adds those that read its board.
void AppendPortRequests(std::vector<std::string>& lines, const std::string& port, bool onBoard, bool newBoard) {
    for (const char* name : kPortNumbers) lines.push_back(Read(port, 2, name));
    for (const char* name : kPortTexts) lines.push_back(Read(port, 3, name));
    // A built-in port ends after its 15 attributes. One on a board already known adds "UniqueId"
    // for 16, and one that brings a new board adds seven more for 23.
    if (!onBoard) return;
    lines.push_back(Read(port, 2, "UniqueId", 9));
    if (!newBoard) return;
    for (const char* name : kBoardNumbers) lines.push_back(Read(port, 2, name));
    for (const char* name : kBoardTexts) lines.push_back(Read(port, 3, name));
}

const std::string kListPorts = "(none) 1  in 0 out 256 +length";

TEST_F(InventoryTest, ReadsAPortThenItsNewBoardInTheirOrder) {
    // A port answers with its board's attributes unless it has its own, so COM3 reports RS-485
    // although `first` does not name a standard.
    const json board = {{"UniqueId", 0xABCD}, {"KIV_Name", "Board"},   {"SerialNumber", 0x1A},
                        {"NumberOfPorts", 2}, {"SlotNumber", 3},       {"ChassisNumber", 1},
                        {"Standard", "RS-485"}, {"Isolation", "2 kV"}, {"BusType", "pci"}};
    json first = {{"VYPortNumber", "Port7"}, {"MaxBaudRate", 921600}};
    // Ten different values, so that two fields filled from each other's attribute would show.
    for (unsigned i = 0; i < 10; ++i) first[kPortNumbers[i]] = i + 1;
    ASSERT_EQ(Enumerate({{"boards", {RackBoard(board, {RackPort(3, first), RackPort(4)})}}}), status::Ok);

    std::vector<std::string> expected = {kListPorts};
    AppendPortRequests(expected, "COM3", true, true);
    // COM4 is on the board COM3 brought in, so the board's own attributes are not read a second
    // time.
    AppendPortRequests(expected, "COM4", true, false);
    EXPECT_EQ(DescribedLog(), expected);
    const auto log = simserial::Log();
    EXPECT_FALSE(log[0].input.has_value()) << "the port list has no input";

    const PortRecord& port = PortTable[3];
    EXPECT_STREQ(port.Name, "COM3");
    const U32 settings[] = {port.ForceFifoEnable, port.FifoRxMin,     port.FifoRxMax, port.FifoRxDefault,
                            port.RxFIFO,          port.FifoTxMin,     port.FifoTxMax, port.FifoTxDefault,
                            port.TxFIFO,          port.TransceiverMode};
    for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(settings[i], i + 1) << kPortNumbers[i];
    EXPECT_EQ(port.MaxBaudRate, 921600u);
    EXPECT_STREQ(port.Standard, "RS-485");
    EXPECT_STREQ(port.PortNumberText, "Port7");
    // The number is taken from the fifth character on, here the "7" of "Port7". COM4 has no such
    // text and gets 0.
    EXPECT_EQ(port.PortNumber, 7);
    EXPECT_EQ(port.Board, Board(1));
    EXPECT_EQ(PortTable[4].Board, Board(1));
    EXPECT_EQ(PortTable[4].PortNumber, 0);

    ASSERT_EQ(BoardTable.Count, 1u);
    const BoardRecord& found = *Board(1);
    EXPECT_EQ(found.UniqueId, 0xABCDu);
    EXPECT_EQ(found.SerialNumber, 0x1Au);
    EXPECT_EQ(found.NumberOfPorts, 2u);
    EXPECT_EQ(found.SlotNumber, 3u);
    EXPECT_EQ(found.ChassisNumber, 1u);
    EXPECT_STREQ(found.KIV_Name, "Board");
    EXPECT_STREQ(found.Standard, "RS-485");
    EXPECT_STREQ(found.Isolation, "2 kV");
    EXPECT_STREQ(found.BusType, "PCI");
    // The identifier in lower-case hex, then the name: 0xABCD and "Board".
    EXPECT_STREQ(found.IdentityText, "abcdBoard");
    for (unsigned com : {1u, 2u, 5u, 256u}) EXPECT_STREQ(PortTable[com].Name, "") << "COM" << com;
}

TEST_F(InventoryTest, UnansweredAttributesGetTheirDefaults) {
    // Request 22 is the board's first text, "KIV_Name": the list, 15 port
    // attributes, "UniqueId", 4 board numbers, then it.
    const json rack = {
        {"boards", {BoardOnItsOwnPort(1, {{"KIV_Name", "Quiet"}})}},
        {"builtInPorts", {RackPort(2), RackPort(3, {{"KIV_Name", nullptr}})}},
        {"driver", {{"failRequests", {22}}}},
    };
    // Set beforehand, so that the null links checked below must have been written by the
    // enumeration.
    PortTable[2].Board = PortTable[3].Board = Board(9);
    ASSERT_EQ(Enumerate(rack), status::Ok);

    // COM1 is on a board, COM2 has no KIV_Name, and the read of it fails for COM3. The port
    // defaults are the same for all three.
    for (unsigned com : {1u, 2u, 3u}) {
        SCOPED_TRACE("COM" + std::to_string(com));
        const PortRecord& port = PortTable[com];
        for (U32 value : {port.ForceFifoEnable, port.FifoRxMin, port.FifoRxMax, port.FifoRxDefault, port.RxFIFO,
                          port.FifoTxMin, port.FifoTxMax, port.FifoTxDefault, port.TxFIFO, port.TransceiverMode,
                          port.MaxBaudRate})
            EXPECT_EQ(value, kNotReported);
        EXPECT_STREQ(port.Standard, "RS-232");
        EXPECT_STREQ(port.PortNumberText, "");
        EXPECT_EQ(port.PortNumber, 0);
    }
    EXPECT_EQ(PortTable[1].Board, Board(1));
    EXPECT_EQ(PortTable[2].Board, nullptr) << "built in";
    EXPECT_EQ(PortTable[3].Board, nullptr) << "no KIV_Name reads as built in";

    ASSERT_EQ(BoardTable.Count, 1u);
    const BoardRecord& board = *Board(1);
    // A missing port count becomes 0, unlike the other board numbers, which become kNotReported.
    EXPECT_EQ(board.NumberOfPorts, 0u);
    EXPECT_EQ(board.SerialNumber, kNotReported);
    EXPECT_EQ(board.SlotNumber, kNotReported);
    EXPECT_EQ(board.ChassisNumber, kNotReported);
    // COM1's own read of KIV_Name, request 16, answered "Quiet", and that put the port on a board.
    // The board's read of the same attribute is the one that fails, so a counted board can carry
    // the built-in name, and its identity text is made from it.
    EXPECT_STREQ(board.KIV_Name, "Built-In");
    EXPECT_STREQ(board.Standard, "RS-232");
    EXPECT_STREQ(board.Isolation, "");
    EXPECT_STREQ(board.BusType, "");
    EXPECT_STREQ(board.IdentityText, "1Built-In");

    for (const auto& request : simserial::Log()) {
        if (request.AttributeName() == "UniqueId") {
            EXPECT_EQ(request.resource, "COM1") << "only the board's port";
        }
    }
}

// An empty name is what marks a port as absent. Its other fields may still hold values from an
// earlier enumeration, so the name has to be looked at first.
TEST_F(InventoryTest, APortThatIsGoneKeepsAllButItsName) {
    const json before = {{"builtInPorts", {RackPort(1, {{"MaxBaudRate", 115200}}), RackPort(2)}}};
    ASSERT_EQ(Enumerate(before), status::Ok);
    ASSERT_EQ(Enumerate({{"builtInPorts", {RackPort(2)}}}), status::Ok);
    EXPECT_STREQ(PortTable[1].Name, "");
    EXPECT_EQ(PortTable[1].MaxBaudRate, 115200u);
    EXPECT_STREQ(PortTable[2].Name, "COM2");
}

TEST_F(InventoryTest, APortListThatFailsOrHasAnotherLengthLeavesThePortsAndNoBoards) {
    const json ports = {BoardOnItsOwnPort(1, {{"KIV_Name", "Board"}})};
    // The list must come back with a length of exactly 256; one byte less or more is refused just
    // as a failed request is.
    for (const json& fault : {json{{"listPortsLength", 255}}, json{{"listPortsLength", 257}},
                              json{{"listPortsLength", 0}}, json{{"listPortsFails", true}}}) {
        SCOPED_TRACE(fault.dump());
        ASSERT_EQ(Enumerate({{"boards", ports}}), status::Ok);
        ASSERT_EQ(BoardTable.Count, 1u);
        // The bytes are kept after a good enumeration. The second rack has another board name and
        // one more port, so a write to the table would show in the comparison.
        std::vector<unsigned char> portsBefore(sizeof PortTable);
        std::memcpy(portsBefore.data(), PortTable, sizeof PortTable);

        const json rack = {{"boards", {BoardOnItsOwnPort(1, {{"KIV_Name", "Other"}}), BoardOnItsOwnPort(2, {})}},
                           {"driver", fault}};
        EXPECT_EQ(Enumerate(rack), status::Fail);
        // The boards are dropped even though the ports stay, so the old port records still link to
        // a board record that is no longer counted.
        EXPECT_EQ(BoardTable.Count, 0u);
        EXPECT_EQ(std::memcmp(portsBefore.data(), PortTable, sizeof PortTable), 0) << "the port table is unchanged";
        EXPECT_EQ(simserial::Log().size(), 1u) << "nothing is asked after the list";
    }
}

TEST_F(InventoryTest, PortsOfOneBoardShareItAndTheLowestPortDescribesIt) {
    // COM9 is listed first and has values of its own, but ports are walked by number: COM7 comes
    // first and its answers fill the board. COM9's slot 5, "isa" and "Renamed" do not reach the
    // record.
    const json quad = RackBoard({{"UniqueId", 0x10}, {"KIV_Name", "Quad"}, {"BusType", "pci"}, {"SlotNumber", 4}},
                                {RackPort(9, {{"SlotNumber", 5}, {"BusType", "isa"}, {"KIV_Name", "Renamed"}}),
                                 RackPort(7)});
    const json dual = RackBoard({{"UniqueId", 0x20}, {"KIV_Name", "Dual"}}, {RackPort(8)});
    ASSERT_EQ(Enumerate({{"boards", {quad, dual}}}), status::Ok);

    ASSERT_EQ(BoardTable.Count, 2u);
    EXPECT_EQ(Board(1)->UniqueId, 0x10u) << "numbered by their lowest port";
    EXPECT_EQ(Board(1)->SlotNumber, 4u);
    EXPECT_STREQ(Board(1)->BusType, "PCI");
    EXPECT_STREQ(Board(1)->KIV_Name, "Quad");
    EXPECT_EQ(Board(2)->UniqueId, 0x20u);
    EXPECT_EQ(PortTable[7].Board, Board(1));
    EXPECT_EQ(PortTable[8].Board, Board(2));
    // The identifier alone ties a port to its board: COM9 reports another KIV_Name and is still
    // linked to board 1.
    EXPECT_EQ(PortTable[9].Board, Board(1));

    std::vector<std::string> expected = {kListPorts};
    AppendPortRequests(expected, "COM7", true, true);
    AppendPortRequests(expected, "COM8", true, true);
    AppendPortRequests(expected, "COM9", true, false);
    EXPECT_EQ(DescribedLog(), expected);
}

TEST_F(InventoryTest, OnlyTheExactBuiltInNameMeansBuiltIn) {
    // Case and a trailing space both count, so four of these five names make a board.
    const char* const names[] = {"Built-In", "built-in", "BUILT-IN", "Built-in", "Built-In "};
    json boards = json::array();
    for (unsigned i = 0; i < std::size(names); ++i)
        boards.push_back(BoardOnItsOwnPort(i + 1, {{"KIV_Name", names[i]}}));
    ASSERT_EQ(Enumerate({{"boards", boards}}), status::Ok);

    EXPECT_EQ(PortTable[1].Board, nullptr);
    ASSERT_EQ(BoardTable.Count, std::size(names) - 1);
    // Starts at 1 because names[0] is the built-in one; names[i] belongs to port i + 1.
    for (unsigned i = 1; i < std::size(names); ++i) {
        ASSERT_NE(PortTable[i + 1].Board, nullptr) << names[i];
        EXPECT_STREQ(PortTable[i + 1].Board->KIV_Name, names[i]);
    }
    // A built-in port is not asked for a board identifier at all.
    for (const auto& request : simserial::Log())
        EXPECT_FALSE(request.resource == "COM1" && request.AttributeName() == "UniqueId");
}

TEST_F(InventoryTest, AFailingUniqueIdStopsTheWalkAtThatPort) {
    json boards = json::array();
    for (unsigned com = 1; com <= kHighestComNumber; ++com)
        boards.push_back(BoardOnItsOwnPort(com, {{"KIV_Name", "Single"}, {"MaxBaudRate", 9600}}));
    // Entry 4 is COM5. The null stands on the port and overrides the identifier its board has.
    boards[4]["ports"][0]["attributes"] = {{"UniqueId", nullptr}};
    // Marks the records from COM5 to the highest port, so that a field the walk does not write
    // keeps 0x5A in its bytes.
    std::memset(&PortTable[5], 0x5A, sizeof(PortRecord) * (kHighestComNumber - 4));
    std::vector<unsigned char> untouched(sizeof(PortRecord), 0x5A);

    EXPECT_EQ(Enumerate({{"boards", boards}}), status::Fail);
    EXPECT_EQ(BoardTable.Count, 4u) << "the boards found so far stay counted";
    EXPECT_STREQ(PortTable[5].Name, "COM5");
    EXPECT_EQ(PortTable[5].MaxBaudRate, 9600u) << "its new attributes are in";
    // Compared as bytes, since the 0x5A pattern is not a pointer to any record.
    EXPECT_EQ(std::memcmp(&PortTable[5].Board, untouched.data(), sizeof PortTable[5].Board), 0)
        << "its board link is not written";
    // An assertion rather than an expectation, so a walk that went on reports one port and not
    // hundreds.
    for (unsigned com = 6; com <= kHighestComNumber; ++com)
        ASSERT_EQ(std::memcmp(&PortTable[com], untouched.data(), sizeof(PortRecord)), 0) << "COM" << com;
    const auto log = simserial::Log();
    EXPECT_EQ(log.back().resource, "COM5");
    EXPECT_EQ(log.back().AttributeName(), "UniqueId");
    EXPECT_FALSE(log.back().succeeded);
}

TEST_F(InventoryTest, IdentityTextIsTheHexIdFollowedByTheName) {
    struct Case {
        std::uint32_t uniqueId;
        std::string name;
        std::string identity;
    };
    // The identifier is unsigned hex without leading zeros, and 0 gives a single "0". The identity
    // text holds 63 characters: "1f" leaves room for 61 of the 70 letters, while KIV_Name on its
    // own keeps 63.
    const Case cases[] = {
        {0xABCD, "Board", "abcdBoard"},
        {0x80000000u, "Board", "80000000Board"},
        {0xFFFFFFFFu, "B", "ffffffffB"},
        {0, "Zero", "0Zero"},
        {0x1F, std::string(70, 'n'), "1f" + std::string(61, 'n')},
    };
    json boards = json::array();
    for (unsigned i = 0; i < std::size(cases); ++i)
        boards.push_back(RackBoard({{"UniqueId", cases[i].uniqueId}, {"KIV_Name", cases[i].name}}, {RackPort(i + 1)}));
    ASSERT_EQ(Enumerate({{"boards", boards}}), status::Ok);
    ASSERT_EQ(BoardTable.Count, std::size(cases));
    for (unsigned i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Board(i + 1)->IdentityText, cases[i].identity);
        EXPECT_EQ(std::string(Board(i + 1)->KIV_Name), cases[i].name.substr(0, 63));
    }
}

TEST_F(InventoryTest, BusTypeReachesTheBoardInUpperCase) {
    // The backquote and the brace stand directly before "a" and after "z" in ASCII, so a range
    // that is off by one at either end would change them.
    const char* const busTypes[][2] = {{"pci", "PCI"}, {"Pci-e x1", "PCI-E X1"}, {"ISA", "ISA"}, {"", ""},
                                       {"`az{", "`AZ{"}};
    json boards = json::array();
    for (unsigned i = 0; i < std::size(busTypes); ++i)
        boards.push_back(BoardOnItsOwnPort(i + 1, {{"KIV_Name", "Board"}, {"BusType", busTypes[i][0]}}));
    ASSERT_EQ(Enumerate({{"boards", boards}}), status::Ok);
    for (unsigned i = 0; i < std::size(busTypes); ++i) EXPECT_STREQ(Board(i + 1)->BusType, busTypes[i][1]);
}

TEST_F(InventoryTest, PortNumberIsReadFromTheFifthCharacterOn) {
    struct Case {
        const char* text;
        I32 number;
    };
    // The text from the fifth character on is read as a decimal number: leading white space is
    // skipped, a sign is taken, and reading stops at the first character that does not fit.
    // "12345" gives 5, and "abcdx7" gives 0 because it starts with "x". Values too large for 32
    // bits stop at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"abcd17", 17},        {"abcd-3", -3},     {"abcdx7", 0},           {"abcd", 0},
        {"abc", 0},            {"", 0},            {"Port  +42 rest", 42},  {"Port\t9", 9},
        {"12345", 5},          {"Port-", 0},       {"abcd99999999999", INT_MAX},
        {"abcd-99999999999", INT_MIN},
    };
    // A longer text read before leaves its bytes behind a short one's
    // terminator: a short text must not reach them.
    json before = json::array();
    json ports = json::array();
    for (unsigned i = 0; i < std::size(cases); ++i) {
        // Behind the terminator of "abc" the old bytes "-1234567" would begin exactly at the fifth
        // character, so a read without a length check would give -1234567 instead of 0.
        before.push_back(RackPort(i + 1, {{"VYPortNumber", "Port-1234567"}}));
        ports.push_back(RackPort(i + 1, {{"VYPortNumber", cases[i].text}}));
    }
    ASSERT_EQ(Enumerate({{"builtInPorts", before}}), status::Ok);
    ASSERT_EQ(Enumerate({{"builtInPorts", ports}}), status::Ok);
    for (unsigned i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PortTable[i + 1].PortNumber, cases[i].number) << cases[i].text;
}

// Ports up to `distinctBoards` have a board each, and those above it carry identifier 1 and so
// join the first port's board. With 255, COM256 shares board 1; with 256 all the identifiers
// differ.
json EveryPortOnABoard(unsigned distinctBoards) {
    json boards = json::array();
    for (unsigned com = 1; com <= kHighestComNumber; ++com) {
        json board = BoardOnItsOwnPort(com, {{"KIV_Name", "Board"}});
        if (com > distinctBoards) board["attributes"]["UniqueId"] = 1;
        boards.push_back(board);
    }
    return {{"boards", boards}};
}

TEST_F(InventoryTest, TheBoardTableHolds255Boards) {
    // Boards are numbered from 1, so a full table runs from Board(1) to Board(255), and a further
    // port is fine as long as its board is already there.
    ASSERT_EQ(Enumerate(EveryPortOnABoard(255)), status::Ok);
    EXPECT_EQ(BoardTable.Count, 255u);
    EXPECT_EQ(Board(255)->UniqueId, 255u);
    EXPECT_EQ(PortTable[255].Board, Board(255));
    EXPECT_EQ(PortTable[256].Board, Board(1));
    EXPECT_STREQ(PortTable[256].Name, "COM256");
    const std::vector<unsigned char> zero(sizeof(PortRecord), 0);
    EXPECT_EQ(std::memcmp(&PortTable[0], zero.data(), sizeof(PortRecord)), 0) << "entry 0 is never written";
}

TEST_F(InventoryTest, A256thDistinctBoardFailsTheEnumerationWithoutOverflowingTheTable) {
    // Set beforehand to show that the failure leaves the link as it was and does not clear it.
    PortTable[256].Board = Board(7);
    EXPECT_EQ(Enumerate(EveryPortOnABoard(256)), status::Fail);
    // The boards found before the failure stay in the table and stay counted, as they do when an
    // identifier cannot be read.
    EXPECT_EQ(BoardTable.Count, 255u);
    EXPECT_EQ(Board(255)->UniqueId, 255u);
    EXPECT_EQ(PortTable[256].Board, Board(7)) << "the port gets no board";
    const auto log = simserial::Log();
    EXPECT_EQ(log.back().resource, "COM256");
    EXPECT_EQ(log.back().AttributeName(), "UniqueId") << "no board is read for it";
}

}  // namespace
