// The driver channel on the simulated serial driver: loading and releasing
// the library, the bytes of a set request, and reading attribute tables.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "support/simulated_driver_fixture.h"

namespace {

// The name fields of the table reads below, zero-padded as the module's own.
constexpr AttributeNameField kTxFifo = "TxFIFO";
// Bindings hold the addresses of these fields, so they are objects with static storage and not
// temporaries.
constexpr AttributeNameField kFirst = "First";
constexpr AttributeNameField kSecond = "Second";
constexpr AttributeNameField kThird = "Third";
constexpr AttributeNameField kName = "Name";
constexpr AttributeNameField kMissing = "Missing";
constexpr AttributeNameField kNumber = "Number";
constexpr AttributeNameField kLong = "Long";
constexpr AttributeNameField kLonger = "Longer";

using nlohmann::json;

// The port has number 2, which the tests address as "COM2"; another name, such as "COM9", finds no
// port.
json OnePort(json attributes) { return {{"builtInPorts", {RackPort(2, std::move(attributes))}}}; }

TEST_F(SimulatedDriverTest, EveryOpenLoadsTheLibraryAndEveryCloseReleasesIt) {
    simserial::LoadRack(json::object());
    for (std::uint32_t round = 1; round <= 2; ++round) {
        ASSERT_EQ(OpenDriverChannel(channel), status::Ok);
        EXPECT_TRUE(channel.IsOpen());
        EXPECT_EQ(simserial::Loads().loads, round);
        // While the channel is open the releases lag one behind the loads: in round 2 there are
        // two loads and one release, and the close makes it two.
        EXPECT_EQ(simserial::Loads().unloads, round - 1);
        CloseDriverChannel(channel);
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_EQ(simserial::Loads().unloads, round);
    }
    CloseDriverChannel(channel);
    EXPECT_EQ(simserial::Loads().unloads, 2u) << "closing an empty channel releases nothing";
}

static_assert(!std::is_copy_constructible_v<DriverChannel> && !std::is_copy_assignable_v<DriverChannel>,
              "a copy would release the library twice");

// Unwinding destroys both channels before the handler is entered, first the one moved to and then
// the empty one. Had the move left the library in both, the count of releases would be 2.
TEST_F(SimulatedDriverTest, AChannelReleasesItsLibraryOnceWhenItGoesAlsoWhileAnExceptionTravels) {
    simserial::LoadRack(json::object());
    try {
        DriverChannel opened;
        ASSERT_EQ(OpenDriverChannel(opened), status::Ok);
        DriverChannel moved = std::move(opened);
        EXPECT_FALSE(opened.IsOpen()) << "a moved-from channel holds nothing";
        EXPECT_TRUE(moved.IsOpen());
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(simserial::Loads().loads, 1u);
    EXPECT_EQ(simserial::Loads().unloads, 1u);
}

TEST_F(SimulatedDriverTest, SetSendsTheNameAndTheLittleEndianValueInA68ByteRecord) {
    Open(OnePort({{"TxFIFO", 1}}));
    EXPECT_TRUE(SetDriverU32(channel, "COM2", "TxFIFO", 16));

    const auto log = simserial::Log();
    ASSERT_EQ(log.size(), 1u);
    const simserial::LoggedRequest& set = log[0];
    EXPECT_EQ(set.resource, "COM2");
    EXPECT_EQ(set.code, 4u);
    ASSERT_EQ(set.inSize, 68u);
    ASSERT_TRUE(set.input.has_value());
    EXPECT_EQ(std::memcmp(set.input->data(), "TxFIFO", 7), 0) << "the name and its terminator at 0";
    EXPECT_EQ((*set.input)[64], 16);
    EXPECT_EQ((*set.input)[65], 0);
    EXPECT_EQ((*set.input)[66], 0);
    EXPECT_EQ((*set.input)[67], 0);
    EXPECT_FALSE(set.hadOutput);
    EXPECT_EQ(set.outSize, 0u);
    EXPECT_FALSE(set.hadLength);

    U32 value = 0;
    const U32AttributeBinding read[] = {{&kTxFifo, &value, 0}};
    ReadAttributeTable(channel, "COM2", read, 1, nullptr, 0);
    EXPECT_EQ(value, 16u) << "the driver took the value";
}

TEST_F(SimulatedDriverTest, SetHandsBackTheDriversFailure) {
    Open(OnePort({{"TxFIFO", nullptr}}));
    EXPECT_FALSE(SetDriverU32(channel, "COM2", "TxFIFO", 16));
    EXPECT_FALSE(SetDriverU32(channel, "COM9", "TxFIFO", 16)) << "no such port";
}

TEST_F(SimulatedDriverTest, AFailingBindingGetsItsDefaultAndTheReadingGoesOn) {
    Open(OnePort({{"First", 1}, {"Second", nullptr}, {"Third", 3}, {"Name", "answered"}}));
    U32 first = 0, second = 0, third = 0;
    char name[SK_SERIAL_TEXT_SIZE] = {};
    char missing[SK_SERIAL_TEXT_SIZE] = {};
    const U32AttributeBinding numbers[] = {{&kFirst, &first, 101}, {&kSecond, &second, 102}, {&kThird, &third, 103}};
    const TextAttributeBinding texts[] = {{&kName, name, "default"}, {&kMissing, missing, "its default"}};
    ReadAttributeTable(channel, "COM2", numbers, 3, texts, 2);

    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 102u);
    EXPECT_EQ(third, 3u);
    EXPECT_STREQ(name, "answered");
    EXPECT_STREQ(missing, "its default");

    const auto log = simserial::Log();
    const char* const order[] = {"First", "Second", "Third", "Name", "Missing"};
    ASSERT_EQ(log.size(), std::size(order));
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const bool isText = i >= 3;
        EXPECT_EQ(log[i].resource, "COM2");
        EXPECT_EQ(log[i].code, isText ? 3u : 2u);
        EXPECT_EQ(log[i].AttributeName(), order[i]);
        ASSERT_EQ(log[i].inSize, 64u) << "the whole name field goes out";
        std::vector<std::uint8_t> field(64, 0);
        std::memcpy(field.data(), order[i], std::strlen(order[i]));
        EXPECT_EQ(log[i].input, field);
        EXPECT_TRUE(log[i].hadOutput);
        EXPECT_EQ(log[i].outSize, isText ? 64u : 4u);
        EXPECT_TRUE(log[i].hadLength);
    }
}

TEST_F(SimulatedDriverTest, AnEmptyTableSendsNothing) {
    Open(OnePort({{"First", 1}, {"Name", "answered"}}));
    U32 first = 0;
    char name[SK_SERIAL_TEXT_SIZE] = "untouched";
    const U32AttributeBinding numbers[] = {{&kFirst, &first, 0}};
    const TextAttributeBinding texts[] = {{&kName, name, "default"}};

    ReadAttributeTable(channel, "COM2", numbers, 1, texts, 0);
    ASSERT_EQ(simserial::Log().size(), 1u);
    EXPECT_EQ(simserial::Log()[0].code, 2u);
    EXPECT_STREQ(name, "untouched");

    ReadAttributeTable(channel, "COM2", numbers, 0, texts, 0);
    EXPECT_EQ(simserial::Log().size(), 1u);
}

TEST_F(SimulatedDriverTest, AnAnswerWithoutALengthStillCounts) {
    json rack = OnePort({{"Number", 7}, {"Name", "seven"}});
    rack["driver"] = {{"reportsLength", false}};
    Open(rack);
    U32 number = 0;
    char name[SK_SERIAL_TEXT_SIZE] = {};
    const U32AttributeBinding numbers[] = {{&kNumber, &number, 99}};
    const TextAttributeBinding texts[] = {{&kName, name, "default"}};
    ReadAttributeTable(channel, "COM2", numbers, 1, texts, 1);
    EXPECT_EQ(number, 7u);
    EXPECT_STREQ(name, "seven");
}

TEST_F(SimulatedDriverTest, ATextThatFillsTheBufferIsCutTo63Characters) {
    Open(OnePort({{"Long", std::string(64, 'x')}, {"Longer", std::string(100, 'y')}}));
    // Guard bytes after each 64-byte field show that nothing is written past it.
    char fields[2][SK_SERIAL_TEXT_SIZE + 16];
    std::memset(fields, '#', sizeof fields);
    const TextAttributeBinding texts[] = {{&kLong, fields[0], ""}, {&kLonger, fields[1], ""}};
    ReadAttributeTable(channel, "COM2", nullptr, 0, texts, 2);
    EXPECT_EQ(std::string(fields[0]), std::string(63, 'x'));
    EXPECT_EQ(std::string(fields[1]), std::string(63, 'y'));
    for (const auto& field : fields)
        EXPECT_EQ(std::string(field + SK_SERIAL_TEXT_SIZE, 16), std::string(16, '#'));
}

}  // namespace
