// Which board carries a port, a port's baud rate and label, and the order of
// two ports, answered from the inventory of the last detection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "queries/query_fixture.h"
#include "serialkiv/identifiers.h"
#include "support/exact_text.h"

namespace {

using nlohmann::json;

// COM1 built in; COM3 to COM6 on one board, COM7 and COM256 on boards of
// their own; COM2 absent.
const json kRack = {
    {"builtInPorts", {RackPort(1, {{"MaxBaudRate", 115200}, {"VYPortNumber", "Port9"}})}},
    {"boards",
     {RackBoard({{"UniqueId", 0x10}, {"KIV_Name", "Quad"}, {"MaxBaudRate", 115200}},
                {RackPort(3, {{"VYPortNumber", "Port17"}, {"MaxBaudRate", 921600}}),
                 RackPort(4, {{"VYPortNumber", "Port-3"}}), RackPort(5, {{"VYPortNumber", "Port-2147483648"}}),
                 RackPort(6, {{"VYPortNumber", "Port5"}})}),
      RackBoard({{"UniqueId", 0x20}, {"KIV_Name", "Single"}}, {RackPort(7, {{"VYPortNumber", "Port5"}})}),
      RackBoard({{"UniqueId", 0x30}, {"KIV_Name", "Last"}, {"MaxBaudRate", 230400}},
                {RackPort(256, {{"VYPortNumber", "Port1"}})})}},
};

// Detects the rack anew before each test, so no test sees tables that another one left. A failed
// assertion in SetUp keeps the test body from running, so the queries are not judged against a
// rack that was not detected. Tests that run detections of their own use QueryTest directly.
class PortQueryTest : public QueryTest {
protected:
    void SetUp() override { ASSERT_EQ(Detect(kRack), status::Ok); }
};

// Filled into outputs before a call, so that a write shows even when it stores zeros.
constexpr ObjectId kUntouchedId = {0xABABABAB, 0xABAB, 0xABAB, {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}};
// The same pattern for a baud rate. As the expected value in a table it means that the call must
// leave the output alone, which differs from reporting 0.
constexpr U32 kUntouchedU32 = 0xABABABAB;
// Free to serve as a marker because no board in the rack has the unique identifier 0.
constexpr U32 kNoBoard = 0;

// The prefix must be exactly "COM" in capitals, while the number after it is read leniently: a
// blank, a plus sign, leading zeros and trailing letters still lead to the port. Every failure
// looks the same to the caller, status Fail with both outputs untouched.
TEST_F(PortQueryTest, FindBoardNamesTheBoardOfAPortOnOne) {
    struct Case {
        const char* name;
        U32 boardUniqueId;  // kNoBoard: 0x80004005, nothing written
    };
    // 4294967299 is 2^32 + 3, so a number cut to 32 bits would turn into 3 and wrongly find the
    // board of COM3.
    const Case cases[] = {
        {"COM3", 0x10},  {"COM6", 0x10},    {"COM7", 0x20},   {"COM256", 0x30},
        {"COM 3", 0x10}, {"COM+7", 0x20},   {"COM007", 0x20}, {"COM3abc", 0x10},
        {"COM1", kNoBoard},     // built in
        {"COM2", kNoBoard},     // absent
        {"COM", kNoBoard},      // entry 0
        {"COMx", kNoBoard},     // entry 0
        {"COM0", kNoBoard},     // entry 0
        {"COM-3", kNoBoard},    // outside the table
        {"COM257", kNoBoard},   // outside the table
        {"COM4294967299", kNoBoard},  // not 3 by wrapping round
        {"com3", kNoBoard},     {"Com3", kNoBoard}, {"CO", kNoBoard}, {"C", kNoBoard},
        {"", kNoBoard},         {nullptr, kNoBoard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quoted(c.name));
        const ExactText name(c.name);
        // Set afresh for each case, otherwise the answer of an earlier case could pass for this
        // one's.
        ObjectId boardId = kUntouchedId;
        ObjectId boardClass = kUntouchedId;
        // The first argument does not affect the answer: COM3 is found with 7 here and with 0 in
        // the last test.
        const HRESULT result = Queries().portFindBoard(7, name.get(), &boardId, &boardClass);
        if (c.boardUniqueId == kNoBoard) {
            EXPECT_EQ(result, status::Fail);
            EXPECT_TRUE(SameObjectId(boardId, kUntouchedId));
            EXPECT_TRUE(SameObjectId(boardClass, kUntouchedId));
        } else {
            EXPECT_EQ(result, status::Ok);
            EXPECT_TRUE(SameObjectId(boardId, BoardObjectId(c.boardUniqueId)));
            EXPECT_TRUE(SameObjectId(boardClass, BoardClassId));
        }
    }
}

// The board is looked up before the outputs are checked, which is why COM2 with two null outputs
// gives Fail and not Pointer. Once a board is found, both pointers are checked before either is
// written, so the caller is not left with half an answer.
TEST_F(PortQueryTest, FindBoardRefusesAMissingOutputAndWritesNeither) {
    ObjectId id = kUntouchedId;
    EXPECT_EQ(Queries().portFindBoard(0, "COM3", nullptr, &id), status::Pointer);
    EXPECT_TRUE(SameObjectId(id, kUntouchedId));
    EXPECT_EQ(Queries().portFindBoard(0, "COM3", &id, nullptr), status::Pointer);
    EXPECT_TRUE(SameObjectId(id, kUntouchedId));
    EXPECT_EQ(Queries().portFindBoard(0, "COM2", nullptr, nullptr), status::Fail) << "nothing to write for no board";
}

// A name with the right prefix succeeds even when no such port exists, with rate 0 and an empty
// label; only a wrong prefix or null fails, and then nothing is written. The label is put together
// from the port number, "Port17" becoming "Port 17", and stays empty for COM1 although that port
// has a number.
TEST_F(PortQueryTest, GetInfoReportsTheBaudRateAndLabelsPortsOnBoards) {
    struct Case {
        const char* name;
        HRESULT result;
        U32 maxBaudRate;
        const char* label;  // none: the buffer is untouched
    };
    // COM3 has a rate of its own, 921600, which wins over its board's 115200. COM4 and COM5 have
    // none and report the board's.
    const Case cases[] = {
        {"COM3", status::Ok, 921600, "Port 17"},
        {"COM4", status::Ok, 115200, "Port -3"},
        {"COM5", status::Ok, 115200, "Port -2147483648"},
        {"COM256", status::Ok, 230400, "Port 1"},
        {"COM1", status::Ok, 115200, ""},  // built in
        {"COM2", status::Ok, 0, ""},       // absent
        {"COM", status::Ok, 0, ""},
        {"COMx", status::Ok, 0, ""},
        {"COM257", status::Ok, 0, ""},
        {"COM-1", status::Ok, 0, ""},
        {"com3", status::Fail, kUntouchedU32, nullptr},
        {"CO", status::Fail, kUntouchedU32, nullptr},
        {nullptr, status::Fail, kUntouchedU32, nullptr},
    };
    // Taken after the detection in SetUp, so any request logged beyond this count comes from the
    // queries.
    const std::size_t requestsOfTheDetection = simserial::Log().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(Quoted(c.name));
        const ExactText name(c.name);
        U32 maxBaudRate = kUntouchedU32;
        char label[64];
        std::memset(label, '#', sizeof label);
        EXPECT_EQ(Queries().portGetInfo(0, name.get(), &maxBaudRate, sizeof label, label), c.result);
        EXPECT_EQ(maxBaudRate, c.maxBaudRate);
        // Bytes the call may change, terminator included: 8 for "Port 17", 1 for the empty label,
        // 0 when the call fails. All bytes from there on must still hold the fill.
        const std::size_t written = c.label == nullptr ? 0 : std::strlen(c.label) + 1;
        if (c.label != nullptr) {
            EXPECT_STREQ(label, c.label);
        }
        for (std::size_t i = written; i < sizeof label; ++i) ASSERT_EQ(label[i], '#') << "byte " << i;
    }
    EXPECT_EQ(simserial::Log().size(), requestsOfTheDetection) << "the queries ask the driver nothing";
}

// The size counts the terminator: "Port 17" has 7 characters and needs 8 bytes, "Port -2147483648"
// has 16 and needs 17. Even the empty label needs 1.
TEST_F(PortQueryTest, GetInfoWritesTheLabelOnlyIntoABufferThatHoldsIt) {
    struct Case {
        const char* name;
        U32 size;
        bool written;
    };
    const Case cases[] = {
        {"COM3", 0, false},  {"COM3", 7, false},  {"COM3", 8, true},  // Port 17
        {"COM5", 16, false}, {"COM5", 17, true},                      // Port -2147483648
        {"COM1", 0, false},  {"COM1", 1, true},                       // the empty label
        {"COM2", 0, false},  {"COM2", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " into " + std::to_string(c.size) + " bytes");
        char expected[64];
        U32 maxBaudRate = kUntouchedU32;
        // The full label comes from the same query with ample room, so this test is about the size
        // alone; the wording is checked in the test above.
        ASSERT_EQ(Queries().portGetInfo(0, c.name, &maxBaudRate, 64, expected), status::Ok);
        char label[64];
        std::memset(label, '#', sizeof label);
        // A buffer that is too small is no error. The rate is still reported, and only the
        // unchanged buffer tells the caller that the label did not fit.
        EXPECT_EQ(Queries().portGetInfo(0, c.name, &maxBaudRate, c.size, label), status::Ok) << "0 either way";
        EXPECT_NE(maxBaudRate, kUntouchedU32);
        if (c.written) {
            EXPECT_STREQ(label, expected);
            // Keeps the table honest: each size marked as written is the smallest that holds the
            // label.
            EXPECT_EQ(std::strlen(expected) + 1, c.size);
        } else {
            EXPECT_EQ(label[0], '#') << "left as it was";
        }
        for (std::size_t i = std::strlen(expected) + 1; i < sizeof label; ++i) ASSERT_EQ(label[i], '#');
    }
}

TEST_F(PortQueryTest, GetInfoRefusesAMissingOutputThatWouldBeWritten) {
    char label[8] = "#######";
    EXPECT_EQ(Queries().portGetInfo(0, "COM3", nullptr, sizeof label, label), status::Pointer);
    EXPECT_STREQ(label, "#######");

    // One byte holds the empty label of COM2 but not the 8 bytes for COM3, yet both are refused: a
    // null label with a size above 0 is an error whether or not the text would fit. The rate stays
    // untouched, so the check comes before any write.
    for (const char* name : {"COM3", "COM2"}) {
        SCOPED_TRACE(name);
        U32 maxBaudRate = kUntouchedU32;
        EXPECT_EQ(Queries().portGetInfo(0, name, &maxBaudRate, 1, nullptr), status::Pointer);
        EXPECT_EQ(maxBaudRate, kUntouchedU32);
    }
    U32 maxBaudRate = kUntouchedU32;
    EXPECT_EQ(Queries().portGetInfo(0, "COM3", &maxBaudRate, 0, nullptr), status::Ok) << "no label to write";
    EXPECT_EQ(maxBaudRate, 921600u);
}

// The numbers compared are those in the port labels, not the COM numbers: COM7 has 5 and COM3 has
// 17, so COM3 is the greater. As unsigned values -3 is 4294967293 and ranks above 17. If either
// port is unknown the answer is 0 in both directions; were an absent port counted as 0, COM2 then
// COM3 would give 1.
TEST_F(PortQueryTest, SecondPortIsGreaterByItsUnsignedPortNumber) {
    struct Case {
        const char* a;
        const char* b;
        bool greater;
    };
    // Port numbers: COM1 9, COM3 17, COM4 -3, COM5 -2147483648, COM6 5,
    // COM7 5, COM256 1.
    const Case cases[] = {
        {"COM3", "COM7", false}, {"COM7", "COM3", true},
        {"COM6", "COM7", false}, {"COM7", "COM6", false},   // equal numbers
        {"COM3", "COM3", false},
        {"COM3", "COM4", true},  {"COM4", "COM3", false},   // -3 above every non-negative number
        {"COM4", "COM5", false}, {"COM5", "COM4", true},    // 0xFFFFFFFD above 0x80000000
        {"COM256", "COM5", true},
        {"COM1", "COM3", true},  {"COM3", "COM1", false},   // a built-in port has its number too
        {"COM256", "COM1", true},
        {"COM2", "COM3", false}, {"COM3", "COM2", false},   // absent
        {"COM", "COM4", false},  {"COM4", "COMx", false},   // entry 0
        {"COM3", "COM257", false}, {"COM-1", "COM3", false},
        {"com7", "COM3", false}, {"COM7", "com3", false},
        {"CO", "COM3", false},   {"COM3", "C", false},
        {nullptr, "COM3", false}, {"COM7", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Quoted(c.a) + " then " + Quoted(c.b));
        const ExactText a(c.a);
        const ExactText b(c.b);
        EXPECT_EQ(Queries().isSecondPortGreater(0, a.get(), b.get()), c.greater ? 1 : 0);
    }
}

// After a second detection, what the first one left in the tables speaks
// for no port: a port gone since, and one whose board lies beyond the
// boards now counted, are unknown.
TEST_F(QueryTest, PortsThatTheLastDetectionDidNotPlaceOnABoardAreUnknown) {
    // One board with one port. The identifier is taken as json so that null can be passed, which
    // makes the detection fail at that board.
    auto board = [](json uniqueId, unsigned com) {
        return RackBoard({{"UniqueId", uniqueId}, {"KIV_Name", "Board"}, {"MaxBaudRate", 9600}},
                         {RackPort(com, {{"VYPortNumber", "Port" + std::to_string(com)}})});
    };
    const json first = {{"boards", {board(0x10, 3), board(0x20, 7)}}};
    const json sameFirstBoard = board(0x10, 3);
    struct Case {
        const char* what;
        json second;
        HRESULT detected;
        bool com3OnItsBoard;
    };
    // In the first detection COM7 sits on board 2. Then board 2 is either another board, which a
    // leftover entry would wrongly name, or is not counted because the detection stopped there.
    // Without a port list no board is counted, so COM3 is lost as well.
    const Case cases[] = {
        {"COM7 gone, its board number now another board's",
         {{"boards", {sameFirstBoard, board(0x40, 8)}}}, status::Ok, true},
        {"stopped at COM5, COM7 as before",
         {{"boards", {sameFirstBoard, board(nullptr, 5)}}}, status::Fail, true},
        {"no port list", {{"boards", {sameFirstBoard}}, {"driver", {{"listPortsFails", true}}}}, status::Fail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts COM7 back on board 2 before each case, so that there is something left over to be
        // ignored.
        ASSERT_EQ(Detect(first), status::Ok);
        ASSERT_EQ(Detect(c.second), c.detected);

        ObjectId id = kUntouchedId;
        ObjectId boardClass = kUntouchedId;
        EXPECT_EQ(Queries().portFindBoard(0, "COM7", &id, &boardClass), status::Fail);
        EXPECT_TRUE(SameObjectId(id, kUntouchedId));
        U32 maxBaudRate = kUntouchedU32;
        char label[8] = "#######";
        EXPECT_EQ(Queries().portGetInfo(0, "COM7", &maxBaudRate, sizeof label, label), status::Ok);
        EXPECT_EQ(maxBaudRate, 0u);
        EXPECT_STREQ(label, "");
        // With its old number 7, COM7 would still rank above COM3 with 3 and the answer would be
        // 1.
        EXPECT_EQ(Queries().isSecondPortGreater(0, "COM3", "COM7"), 0);
        EXPECT_EQ(Queries().isSecondPortGreater(0, "COM7", "COM3"), 0);

        // Shows that COM7 is unknown for its own sake and not because the tables were emptied:
        // COM3 is still found after a detection that failed at the second board.
        EXPECT_EQ(Queries().portFindBoard(0, "COM3", &id, &boardClass),
                  c.com3OnItsBoard ? status::Ok : status::Fail);
    }
}

}  // namespace
