// Importing a port's advanced settings through the module's export: the
// requests that reach the simulated driver, in their order, for every UART
// type, standard and index, and the failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/exact_text.h"
#include "support/module_fixture.h"
#include "support/simulated_driver_fixture.h"

namespace {

// The name fields of the table reads below, zero-padded as the module's own.
constexpr AttributeNameField kForceFifoEnable = "ForceFifoEnable";
constexpr AttributeNameField kRxFifo = "RxFIFO";
constexpr AttributeNameField kTxFifo = "TxFIFO";
constexpr AttributeNameField kTransceiverMode = "TransceiverMode";

using nlohmann::json;

// Has to name the port that PortOf puts in the rack, which is number 3; the expected lines from
// Set and ReadText start with it too.
constexpr char kPort[] = "COM3";

// One request in a line: its resource, what it does, and a failure.
std::string Described(const simserial::LoggedRequest& request) {
    std::string line = request.resource.value_or("(none)") + " ";
    // The short "set" form is kept for a request with a value and neither an output buffer nor a
    // length. A set that carried either would be printed in the long form and so fail to match the
    // lines built by Set.
    if (const auto value = request.SetValue(); value && !request.hadOutput && !request.hadLength)
        line += "set " + request.AttributeName() + " " + std::to_string(*value);
    else
        line += "request " + std::to_string(request.code) + " " + request.AttributeName() + " in " +
                std::to_string(request.inSize) + " out " + std::to_string(request.outSize);
    return request.succeeded ? line : line + " failed";
}

// Tests compare this whole list, so an extra, missing or reordered request fails them just as a
// wrong value does.
std::vector<std::string> DescribedLog() {
    std::vector<std::string> lines;
    for (const auto& request : simserial::Log()) lines.push_back(Described(request));
    return lines;
}

// Set and ReadText build expected lines and must match the wording of Described character for
// character.
std::string Set(const std::string& attribute, U32 value) {
    return std::string(kPort) + " set " + attribute + " " + std::to_string(value);
}
// The input is the attribute's name with its terminating zero, so "Standard", eight characters,
// gives "in 9 out 64".
std::string ReadText(const std::string& attribute) {
    return std::string(kPort) + " request 3 " + attribute + " in " + std::to_string(attribute.size() + 1) + " out 64";
}
std::string Failed(const std::string& request) { return request + " failed"; }

const std::string kReadUart = ReadText("SerialControllerType");
const std::string kReadStandard = ReadText("Standard");

// A port of this UART type and standard; `more` adds attributes or
// overrides these two.
json PortOf(const char* uartType, const char* standard, const json& more = json::object()) {
    json attributes = {{"SerialControllerType", uartType}, {"Standard", standard}};
    // update replaces keys already present, so a null "Standard" passed in `more` takes the place
    // of the argument.
    attributes.update(more);
    return {{"builtInPorts", {RackPort(3, std::move(attributes))}}};
}

// The indexes go transmit, receive, mode, all of one type, so swapped arguments still compile. The
// rack is loaded before the call, and since RunCases expects a load count of one after every
// import, log and counts have to start afresh here.
HRESULT Import(const json& rack, std::uint8_t forceFifo, U32 txIndex, U32 rxIndex, U32 modeIndex,
               const char* port = kPort) {
    simserial::LoadRack(rack);
    return ModuleUnderTest().exports().importAdvancedSettings(0, port, forceFifo, txIndex, rxIndex, modeIndex);
}

// Holds for failed imports as well: whichever request fails, the driver library must still be
// released, and just once.
void ExpectLoadedAndReleasedOnce() {
    const simserial::LoadCounts counts = simserial::Loads();
    EXPECT_EQ(counts.loads, 1u);
    EXPECT_EQ(counts.unloads, 1u);
}

// Cases are filled by position, with txIndex before rxIndex. `requests` is the complete log
// expected, and `result` is left out where the import succeeds.
struct Case {
    const char* what;
    json rack;
    std::uint8_t forceFifo;
    U32 txIndex;
    U32 rxIndex;
    U32 modeIndex;
    std::vector<std::string> requests;
    HRESULT result = status::Ok;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Import(c.rack, c.forceFifo, c.txIndex, c.rxIndex, c.modeIndex), c.result);
        EXPECT_EQ(DescribedLog(), c.requests);
        ExpectLoadedAndReleasedOnce();
    }
}

TEST(ImportAdvancedSettings, WritesTheFifoLevelsOfEachUartType) {
    const std::string force = Set("ForceFifoEnable", 1);
    // Takes receive before transmit, the order in which the two are written, while a case lists
    // its transmit index first. "16550 tx 0 rx 3" therefore expects levels(14, 1): receive index 3
    // gives 14, transmit index 0 gives 1.
    auto levels = [&](U32 rx, U32 tx) {
        return std::vector<std::string>{force, kReadUart, Set("RxFIFO", rx), Set("TxFIFO", tx), kReadStandard};
    };
    const json uart16550 = PortOf("16550", "RS-232");
    const json exar = PortOf("Exar16c654", "RS-232");
    // Without a level to write, both texts are still read, one straight after the other.
    const std::vector<std::string> noLevels = {force, kReadUart, kReadStandard};
    // Each index is judged by itself: a 4 drops its own level and leaves the other written.
    // 0x80000000 and 0xFFFFFFFF are negative as signed numbers and must not pass for small
    // indexes. The type has to match in full and in case, and the one of 64 characters fills the
    // 64-byte output with no room for a terminator.
    RunCases({
        {"16550 tx 0 rx 3", uart16550, 1, 0, 3, 0, levels(14, 1)},
        {"16550 tx 1 rx 2", uart16550, 1, 1, 2, 0, levels(8, 4)},
        {"16550 tx 2 rx 1", uart16550, 1, 2, 1, 0, levels(4, 8)},
        {"16550 tx 3 rx 0", uart16550, 1, 3, 0, 0, levels(1, 16)},
        {"16550 tx 3 rx 3", uart16550, 1, 3, 3, 0, levels(14, 16)},
        {"Exar tx 0 rx 3", exar, 1, 0, 3, 0, levels(60, 8)},
        {"Exar tx 1 rx 2", exar, 1, 1, 2, 0, levels(56, 32)},
        {"Exar tx 2 rx 1", exar, 1, 2, 1, 0, levels(16, 48)},
        {"Exar tx 3 rx 0", exar, 1, 3, 0, 0, levels(8, 56)},
        {"Exar tx 3 rx 3", exar, 1, 3, 3, 0, levels(60, 56)},
        {"rx 4: transmit only", uart16550, 1, 1, 4, 0, {force, kReadUart, Set("TxFIFO", 4), kReadStandard}},
        {"tx 4: receive only", exar, 1, 4, 1, 0, {force, kReadUart, Set("RxFIFO", 16), kReadStandard}},
        {"negative indexes", exar, 1, 0x80000000, 0xFFFFFFFF, 0, noLevels},
        {"Oxford keeps its levels", PortOf("Oxford16c954", "RS-232"), 1, 1, 1, 0, noLevels},
        {"only begins with 16550", PortOf("16550A", "RS-232"), 1, 1, 1, 0, noLevels},
        {"lower case", PortOf("exar16c654", "RS-232"), 1, 1, 1, 0, noLevels},
        {"fills the whole text", PortOf(std::string(64, '6').c_str(), "RS-232"), 1, 1, 1, 0, noLevels},
        {"ForceFifoEnable 0", PortOf("Oxford16c954", "RS-232"), 0, 1, 1, 0,
         {Set("ForceFifoEnable", 0), kReadUart, kReadStandard}},
        {"ForceFifoEnable 255", PortOf("Oxford16c954", "RS-232"), 255, 1, 1, 0,
         {Set("ForceFifoEnable", 255), kReadUart, kReadStandard}},
    });
}

TEST(ImportAdvancedSettings, WritesTheTransceiverModeOfAnRs485PortOnly) {
    const std::string force = Set("ForceFifoEnable", 1);
    // This UART type gets no FIFO levels, so the only thing that varies in the log is the mode.
    const json rs485 = PortOf("Oxford16c954", "RS-485");
    // Modes 0 to 3 are written as 128 plus the index, so mode 2 gives 130. The write follows the
    // read of the standard because that text decides whether it happens.
    auto withMode = [&](U32 mode) {
        return std::vector<std::string>{force, kReadUart, kReadStandard, Set("TransceiverMode", mode)};
    };
    const std::vector<std::string> noMode = {force, kReadUart, kReadStandard};
    RunCases({
        {"mode 0", rs485, 1, 0, 0, 0, withMode(128)},
        {"mode 1", rs485, 1, 0, 0, 1, withMode(129)},
        {"mode 2", rs485, 1, 0, 0, 2, withMode(130)},
        {"mode 3", rs485, 1, 0, 0, 3, withMode(131)},
        {"mode 4", rs485, 1, 0, 0, 4, noMode},
        {"negative mode", rs485, 1, 0, 0, 0xFFFFFFFF, noMode},
        {"RS-232", PortOf("Oxford16c954", "RS-232"), 1, 0, 0, 2, noMode},
        {"rs-485", PortOf("Oxford16c954", "rs-485"), 1, 0, 0, 2, noMode},
        {"Exar on RS-485", PortOf("Exar16c654", "RS-485"), 1, 3, 3, 2,
         {force, kReadUart, Set("RxFIFO", 60), Set("TxFIFO", 56), kReadStandard, Set("TransceiverMode", 130)}},
    });
}

TEST(ImportAdvancedSettings, StopsAtTheFirstFailingRequest) {
    // A null attribute makes the simulated driver fail the request for it, be it a read or a set.
    // With a 16550 on RS-485 and the valid indexes 3, 3 and 1, all six requests would otherwise be
    // made, so each can be the one that fails.
    auto failing = [](const char* attribute) {
        return PortOf("16550", "RS-485", {{attribute, nullptr}});
    };
    const std::string force = Set("ForceFifoEnable", 1);
    const std::string rx = Set("RxFIFO", 14);
    const std::string tx = Set("TxFIFO", 16);
    // Every expected log ends with the failed request, which shows that nothing is sent after it.
    RunCases({
        {"ForceFifoEnable", failing("ForceFifoEnable"), 1, 3, 3, 1, {Failed(force)}, status::Fail},
        {"SerialControllerType", failing("SerialControllerType"), 1, 3, 3, 1, {force, Failed(kReadUart)},
         status::Fail},
        {"RxFIFO", failing("RxFIFO"), 1, 3, 3, 1, {force, kReadUart, Failed(rx)}, status::Fail},
        {"TxFIFO", failing("TxFIFO"), 1, 3, 3, 1, {force, kReadUart, rx, Failed(tx)}, status::Fail},
        {"Standard", failing("Standard"), 1, 3, 3, 1, {force, kReadUart, rx, tx, Failed(kReadStandard)},
         status::Fail},
        {"TransceiverMode", failing("TransceiverMode"), 1, 3, 3, 1,
         {force, kReadUart, rx, tx, kReadStandard, Failed(Set("TransceiverMode", 129))}, status::Fail},
    });
}

TEST(ImportAdvancedSettings, AFailingStandardReadLeavesTheEarlierValuesWritten) {
    // Transmit index 2 and receive index 1 stand for 48 and 16 on this type. Mode 3 would be
    // written as 131, but the import fails before it gets there.
    const json rack = PortOf("Exar16c654", "RS-485", {{"Standard", nullptr}});
    ASSERT_EQ(Import(rack, 1, 2, 1, 3), status::Fail);

    // Reads back from the rack as the import left it, so the rack must not be loaded again in
    // between.
    DriverChannel channel;
    ASSERT_EQ(OpenDriverChannel(channel), status::Ok);
    U32 force = 0, rx = 0, tx = 0, mode = 0;
    // The third member is what the variable receives when the attribute cannot be read. 0xDEAD
    // differs from both the initial 0 and the 131 of a written mode, so finding it proves the
    // attribute absent.
    const U32AttributeBinding values[] = {
        {&kForceFifoEnable, &force, 0}, {&kRxFifo, &rx, 0}, {&kTxFifo, &tx, 0}, {&kTransceiverMode, &mode, 0xDEAD}};
    ReadAttributeTable(channel, kPort, values, std::size(values), nullptr, 0);
    EXPECT_EQ(force, 1u);
    EXPECT_EQ(rx, 16u);
    EXPECT_EQ(tx, 48u);
    EXPECT_EQ(mode, 0xDEADu) << "never written";
}

TEST(ImportAdvancedSettings, OnlyTheLowByteOfTheFifoFlagCounts) {
    // A host of another compiler may pass the flag in a whole word with
    // anything in its upper bytes.
    using ImportWithWordFlag = HRESULT(SK_STDCALL*)(std::uintptr_t, const char*, U32, U32, U32, U32);
    // GCC's -Wcast-function-type accepts void (*)() as a match for any function type, so going
    // through it avoids the warning.
    const auto import = reinterpret_cast<ImportWithWordFlag>(
        reinterpret_cast<void (*)()>(ModuleUnderTest().exports().importAdvancedSettings));
    // 0xFFFFFF00 is a non-zero word whose low byte is 0, so 0 must be written. 0x12345678 must
    // give 0x78, that is 120: the byte is passed on as a number and not reduced to 1.
    for (const auto& [word, written] : {std::pair<U32, U32>{0x101, 1}, {0xFFFFFF00, 0}, {0x12345678, 0x78}}) {
        SCOPED_TRACE(word);
        // Import is not used here because its one-byte parameter would cut the word down before
        // the module saw it.
        simserial::LoadRack(PortOf("Oxford16c954", "RS-232"));
        EXPECT_EQ(import(0, kPort, word, 0, 0, 0), status::Ok);
        const std::vector<std::string> expected = {Set("ForceFifoEnable", written), kReadUart, kReadStandard};
        EXPECT_EQ(DescribedLog(), expected);
    }
}

TEST(ImportAdvancedSettings, RefusesANameTooLongOrMissingBeforeLoadingTheDriver) {
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not deduce. "COM3    " is eight characters long with its spaces, which count towards the
    // length.
    for (const char* name : {static_cast<const char*>(nullptr), "COM12345", "COM3    ", "COM123456789"}) {
        SCOPED_TRACE(Quoted(name));
        const ExactText port(name);
        EXPECT_EQ(Import(PortOf("16550", "RS-485"), 1, 0, 0, 0, port.get()), status::Fail);
        EXPECT_TRUE(simserial::Log().empty());
        EXPECT_EQ(simserial::Loads().loads, 0u);
    }

    // Seven characters is the longest name accepted. The rack has only COM3, so the import fails
    // at its first request, and that one logged request shows the name did reach the driver.
    const ExactText longest("COM1234");
    EXPECT_EQ(Import(PortOf("16550", "RS-485"), 1, 0, 0, 0, longest.get()), status::Fail) << "no such port";
    const auto log = simserial::Log();
    // Stops the test here on an empty log, since the next check reads its first entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].resource, "COM1234") << "seven characters are taken whole";
    ExpectLoadedAndReleasedOnce();
}

}  // namespace
