// Rack descriptions that the simulated driver refuses, and what it says
// about them: the source, the place and what is wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "simserial.h"
#include "simserial_client.h"
#include "support/prefix_file.h"

namespace {

namespace fs = std::filesystem;

// Gives the refusal's text, or "(accepted)" when the load returns, so one string comparison covers
// both outcomes. An exception of any other type passes through and fails the test. An accepted
// text becomes the driver's rack.
std::string RefusalOf(const std::string& text, const std::string& source = "rack-test") {
    try {
        simserial::LoadRackText(text, source);
    } catch (const simserial::RackRefused& refused) {
        return refused.what();
    }
    return "(accepted)";
}

// Places are paths from the top of the description with array indexes from 0, so
// /boards/0/ports/0/com is the COM number of the first port on the first board. Faults in the
// outermost object say "top level", and text that is not JSON gets a line and column instead.
TEST(RackDescription, ABadDescriptionIsRefusedWithItsPlaceAndFault) {
    // Shared by the attribute faults. It ends in "got " because each case adds its own ending: the
    // type for a boolean, the value itself for a number. The range joins the signed and unsigned
    // 32-bit ranges, so 4294967296 and -2147483649 each lie one beyond an end.
    const std::string number = "a whole number from -2147483648 to 4294967295 (a U32 attribute), a text, "
                               "{\"bytes\": HEX} (a text by its bytes), or null (does not answer); got ";
    struct Case {
        std::string text;
        std::string message;
    };
    // Several cases sit right at a limit: a name of 64 letters is one over 63, and a COM3 given
    // twice is reported at the second place, naming the first. In "4bx1" the first pair is good,
    // so the fault is at offset 2, counted in characters. An empty attribute name leaves a path
    // ending in a slash. In the broken JSON the third line is four spaces, a brace and the
    // bracket, which puts the bracket in column 6.
    const Case cases[] = {
        {"[]", "top level: expected an object, got array"},
        {R"({"bords": []})", "top level: unknown key \"bords\" (known here: boards, builtInPorts, driver)"},
        {R"({"boards": {}})", "/boards: expected an array, got object"},
        {R"({"boards": [{"attributes": {}}]})", "/boards/0: a board needs \"ports\", the ports it carries"},
        {R"({"boards": [{"ports": []}]})", "/boards/0/ports: a board carries at least one port"},
        {R"({"boards": [{"ports": [{"com": 300}]}]})",
         "/boards/0/ports/0/com: expected a whole number from 1 to 256, got 300"},
        {R"({"builtInPorts": [{"com": "COM1"}]})",
         "/builtInPorts/0/com: expected a whole number from 1 to 256, got \"COM1\""},
        {R"({"builtInPorts": [{"attributes": {}}]})", "/builtInPorts/0: a port needs \"com\", its COM number"},
        {R"({"builtInPorts": [{"com": 1, "prot": 2}]})",
         "/builtInPorts/0: unknown key \"prot\" (known here: com, attributes)"},
        {R"({"boards": [{"ports": [{"com": 3}]}], "builtInPorts": [{"com": 3}]})",
         "/builtInPorts/0/com: COM3 is already described at /boards/0/ports/0"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"MaxBaudRate": true}}]})",
         "/builtInPorts/0/attributes/MaxBaudRate: expected " + number + "boolean"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"MaxBaudRate": 4294967296}}]})",
         "/builtInPorts/0/attributes/MaxBaudRate: expected " + number + "4294967296"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"SlotNumber": -2147483649}}]})",
         "/builtInPorts/0/attributes/SlotNumber: expected " + number + "-2147483649"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"SlotNumber": 1.5}}]})",
         "/builtInPorts/0/attributes/SlotNumber: expected " + number + "1.5"},
        {R"({"builtInPorts": [{"com": 1, "attributes": []}]})",
         "/builtInPorts/0/attributes: expected an object of attributes, got array"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"": 1}}]})",
         "/builtInPorts/0/attributes/: an attribute needs a name"},
        {R"({"boards": [{"attributes": {")" + std::string(64, 'A') + R"(": 1}, "ports": [{"com": 1}]}]})",
         "/boards/0/attributes/" + std::string(64, 'A') + ": an attribute name has at most 63 characters"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"Standard": {"bytes": "4b4"}}}]})",
         "/builtInPorts/0/attributes/Standard/bytes: expected two hexadecimal digits for each byte, got an odd number "
         "of them"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"Standard": {"bytes": "4bx1"}}}]})",
         "/builtInPorts/0/attributes/Standard/bytes: expected hexadecimal digits, got \"x1\" at 2"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"Standard": {"text": "RS"}}}]})",
         "/builtInPorts/0/attributes/Standard: unknown key \"text\" (known here: bytes)"},
        {R"({"builtInPorts": [{"com": 1, "attributes": {"Standard": {}}}]})",
         "/builtInPorts/0/attributes/Standard: a text by its bytes needs \"bytes\", a text of hexadecimal digits"},
        {R"({"driver": {"failRequests": [0]}})",
         "/driver/failRequests/0: expected a whole number from 1 to 4294967295, got 0"},
        {R"({"driver": {"reportsLength": "no"}})", "/driver/reportsLength: expected true or false, got string"},
        {R"({"driver": {"listPortsLength": -1}})",
         "/driver/listPortsLength: expected a whole number from 0 to 4294967295, got -1"},
        {"{\n  \"boards\": [\n    {]\n}",
         "line 3, column 6: not valid JSON: syntax error while parsing object key - unexpected ']'; expected string "
         "literal"},
        {"", "line 1, column 1: not valid JSON: syntax error while parsing value - unexpected end of input; expected "
             "'[', '{', or a literal"},
    };
    // The prefix is the default source of RefusalOf. Printing the input tells which case failed,
    // and EXPECT lets the others still run.
    for (const Case& c : cases) EXPECT_EQ(RefusalOf(c.text), "rack-test: " + c.message) << c.text;
}

TEST(RackDescription, ARefusedDescriptionLeavesTheRackAsItWas) {
    simserial::LoadRackText(R"({"builtInPorts": [{"com": 1, "attributes": {"Answer": 42}}]})", "good");
    // Same port and attribute as the good rack, so a load that applied anything before it met the
    // boolean would disturb the 42 read below.
    EXPECT_NE(RefusalOf(R"({"builtInPorts": [{"com": 1, "attributes": {"Answer": false}}]})"), "(accepted)");
    std::uint32_t answer = 0;
    std::uint32_t length = 0;
    // A result other than 0 means success. The name length 7 counts the terminating zero of
    // "Answer", and the buffer is the four bytes of one U32.
    EXPECT_NE(SimSerial_ControlRequest("COM1", 2, "Answer", 7, &answer, 4, &length), 0);
    EXPECT_EQ(answer, 42u);
}

TEST(RackDescription, ATextByItsBytesIsAnsweredByteForByte) {
    // Hexadecimal digits of either case are taken, and the 00 in the middle must not end the text.
    simserial::LoadRackText(R"({"builtInPorts": [{"com": 1, "attributes": {"Standard": {"bytes": "52ff00Aa"}}}]})",
                            "bytes");
    unsigned char text[64];
    // The fill differs from every byte expected of the driver, so it shows where the driver
    // stopped writing.
    std::memset(text, 0x55, sizeof text);
    std::uint32_t length = 0;
    ASSERT_NE(SimSerial_ControlRequest("COM1", 3, "Standard", 9, text, sizeof text, &length), 0);
    // Four described bytes and the terminating zero after them.
    EXPECT_EQ(length, 5u);
    // The sixth byte is still the fill: nothing was written right behind the terminator.
    const unsigned char expected[] = {0x52, 0xFF, 0x00, 0xAA, 0x00, 0x55};
    EXPECT_EQ(std::memcmp(text, expected, sizeof expected), 0);
}

class RackFile : public ::testing::Test {
protected:
    // Runs after a failed test too. Removing a file that was never written is no error, which the
    // test of an unreadable file relies on.
    void TearDown() override { fs::remove(path_); }
    std::string Write(const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed before the path is handed
        // out. Binary mode keeps the line ends as given.
        std::ofstream(path_, std::ios::binary) << text;
        return path_.string();
    }
    // Each test its own file: the native build runs the tests side by side.
    fs::path path_ = fs::temp_directory_path() /
                     (std::string("serialkiv-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                      ".json");
};

TEST_F(RackFile, AFaultInAFileIsReportedWithTheFileName) {
    const std::string path = Write("{\n  \"builtInPorts\": [\n    {\"com\": 0}\n  ]\n}\n");
    try {
        simserial::LoadRackFile(path);
        // The comparison stands in the handler, so without this line a load that returned normally
        // would pass the test.
        FAIL() << "accepted";
    } catch (const simserial::RackRefused& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  path + ": /builtInPorts/0/com: expected a whole number from 1 to 256, got 0");
    }
}

TEST_F(RackFile, AFileThatCannotBeReadIsNamed) {
    // Write is not called here, so no file exists at this path.
    const std::string path = path_.string();
    try {
        simserial::LoadRackFile(path);
        FAIL() << "accepted";
    } catch (const simserial::RackRefused& refused) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test; the reason that follows is left open.
        EXPECT_EQ(std::string(refused.what()).rfind(path + ": cannot be read: ", 0), 0u) << refused.what();
    }
}

TEST(RackDescription, TheExampleRackLoads) {
    EXPECT_NO_THROW(simserial::LoadRackFile(PrefixFile("C:\\vy-rt\\racks\\lab-rack.json").string()));
    std::uint8_t presence[256] = {};
    std::uint32_t length = 0;
    ASSERT_NE(SimSerial_ControlRequest(nullptr, 1, nullptr, 0, presence, sizeof presence, &length), 0);
    EXPECT_EQ(length, 256u);
    for (unsigned com = 1; com <= 256; ++com) {
        // The example describes COM1 to COM6, COM9 and COM10. The answer has one byte for each COM
        // number, COM1 at index 0 and COM256 at index 255.
        const bool described = com <= 6 || com == 9 || com == 10;
        EXPECT_EQ(presence[com - 1] != 0, described) << "COM" << com;
    }
}

}  // namespace
