// The rack codec: every form of the description reads back to what was
// written, and writing what was read gives the same text again.
#include <gtest/gtest.h>

#include <string>

#include "rack_codec.h"

namespace {

using simserial::AttributeValue;
using simserial::RackDescription;

AttributeValue Number(std::uint32_t number) { return {AttributeValue::Kind::Number, number, {}}; }
AttributeValue Text(std::string text) { return {AttributeValue::Kind::Text, 0, std::move(text)}; }
// A default-constructed value stands for a read that is refused; the codec writes it as null.
const AttributeValue kSilent{};

// Write, read and write again: the same bytes both times.
TEST(RackCodec, EveryFormWrittenReadAndWrittenAgainGivesTheSameText) {
    struct Case {
        // Also passed to the reader as the name of the text, and shown when the case fails.
        const char* form;
        std::string text;  // a description as a person may write it
    };
    // The forms include the edges of a value. -1 has the bits of 4294967295, "525332" is the text
    // "RS2", and "52FF00aa" has a zero byte in the middle and mixes upper and lower case digits.
    const Case cases[] = {
        {"nothing described", "{}"},
        {"numbers, from 0 to the highest U32", R"({"builtInPorts": [{"com": 1, "attributes": {"A": 0, "B": 4294967295}}]})"},
        {"a negative number, the U32 of its bits", R"({"builtInPorts": [{"com": 2, "attributes": {"SlotNumber": -1}}]})"},
        {"texts: empty, plain, not ASCII", R"({"builtInPorts": [{"com": 3, "attributes": {"E": "", "S": "RS-485", "N": "Kanal \u00e9"}}]})"},
        {"a text by its bytes that is not UTF-8", R"({"builtInPorts": [{"com": 4, "attributes": {"Standard": {"bytes": "52FF00aa"}}}]})"},
        {"a text by its bytes that is UTF-8", R"({"builtInPorts": [{"com": 5, "attributes": {"Standard": {"bytes": "525332"}}}]})"},
        {"a refused read", R"({"builtInPorts": [{"com": 6, "attributes": {"KIV_Name": null, "MaxBaudRate": null}}]})"},
        {"a port by its number alone", R"({"builtInPorts": [{"com": 256}, {"com": 7, "attributes": {}}]})"},
        {"a board sharing attributes, ports with and without their own",
         R"({"boards": [{"attributes": {"UniqueId": 7, "KIV_Name": "Eight"}, "ports": [{"com": 9}, {"com": 8, "attributes": {"UniqueId": 8}}]}]})"},
        {"a board without attributes", R"({"boards": [{"ports": [{"com": 10}]}]})"},
        {"attributes in the order given, not sorted", R"({"builtInPorts": [{"com": 11, "attributes": {"Z": 1, "A": 2, "M": "x"}}]})"},
        {"missing lengths", R"({"driver": {"reportsLength": false}})"},
        {"every driver fault",
         R"({"driver": {"failRequests": [9, 3], "listPortsLength": 0, "listPortsFails": true, "reportsLength": false}})"},
        {"faults that are no faults", R"({"driver": {"listPortsLength": 256, "listPortsFails": false, "reportsLength": true, "failRequests": []}})"},
        {"comments, and keys in any order", "// a rack\n{\"boards\": [], /* none */ \"builtInPorts\": [{\"com\": 12}]}"},
    };
    for (const Case& c : cases) {
        // The person's text is not compared with anything, since comments, spacing and the case of
        // hex digits need not survive the first reading. Only the codec's own output has to come
        // back unchanged.
        const std::string written = simserial::RackText(simserial::ReadRackDescription(c.text, c.form));
        EXPECT_EQ(simserial::RackText(simserial::ReadRackDescription(written, c.form)), written) << c.form;
    }
}

// What is written reads back to the same description, whatever its values.
TEST(RackCodec, ADescriptionReadsBackAsItWasWritten) {
    RackDescription rack;
    rack.builtInPorts.push_back({1, {{"KIV_Name", Text("Built-In")}, {"MaxBaudRate", Number(115200)}}});
    rack.builtInPorts.push_back({2, {}});
    // The length 4 is given because a string made from the literal alone would end at the zero
    // byte and lose the "S".
    rack.builtInPorts.push_back({3, {{"Standard", Text(std::string("R\xff\0S", 4))}, {"VYPortNumber", Text("")},
                                     {"RxFIFO", kSilent}, {"TxFIFO", Number(0xFFFFFFFFu)}}});
    // The board shares two attributes; port 4 adds none and port 5 has one of its own. The last
    // two bytes of "Isolation" are one UTF-8 character.
    rack.boards.push_back({{{"UniqueId", Number(0x51A00001u)}, {"Isolation", Text("2 kV \xc3\xa9")}},
                           {{4, {}}, {5, {{"BusType", Text("pci")}}}}});
    rack.faults.reportsLength = false;
    rack.faults.listPortsLength = 255;
    rack.faults.failRequests = {1, 40};

    const std::string text = simserial::RackText(rack);
    // Compares whole descriptions, so a value lost or changed on the way shows even where the text
    // itself would be stable.
    EXPECT_EQ(simserial::ReadRackDescription(text, "written"), rack) << text;
}

TEST(RackCodec, TheFormsAreWrittenAsAPersonWouldWriteThem) {
    RackDescription rack;
    // One attribute of each form: a number, a plain text, a text whose byte ff is not valid UTF-8
    // and so is written as hex digits, and a refused read.
    rack.builtInPorts.push_back({1, {{"N", Number(3)}, {"T", Text("RS")}, {"B", Text("\xff")}, {"R", kSilent}}});
    rack.boards.push_back({{}, {{2, {}}}});
    rack.faults.reportsLength = false;
    // The expected text also fixes the order of the keys: "com" before "attributes" and
    // "builtInPorts" before "boards", where sorting would turn both round. Port 2 has no
    // attributes and gets no such key, while its board gets an empty one, and only the changed
    // driver setting is written.
    EXPECT_EQ(simserial::RackJson(rack).dump(),
              R"({"builtInPorts":[{"com":1,"attributes":{"N":3,"T":"RS","B":{"bytes":"ff"},"R":null}}],)"
              R"("boards":[{"attributes":{},"ports":[{"com":2}]}],"driver":{"reportsLength":false}})");
}

}  // namespace
