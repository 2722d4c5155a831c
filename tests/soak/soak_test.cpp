// A long run in one process, as a host that stays up for days uses the
// module: on a rack of 64 ports, round after round a detection into a fresh
// store, a change of one port's settings through the expert and a settings
// import. Every call must succeed, and from the end of the first thousand
// rounds to the last the process may grow by at most 1 MiB of private memory
// and by no open handle. SK_SOAK_ROUNDS sets the number of rounds (2000
// unless set).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "memory_store.h"
#include "serialkiv/expert_interfaces.h"
#include "serialkiv/identifiers.h"
#include "simserial_client.h"
#include "support/host_parent_class.h"
#include "support/module_fixture.h"
#include "support/simulated_driver_fixture.h"
#include "support/store_objects.h"

namespace {

constexpr unsigned kBoards = 16;
constexpr unsigned kPortsPerBoard = 4;
constexpr unsigned kFirstCom = 3;
constexpr unsigned kMeasuredFrom = 1000;
constexpr unsigned kDefaultRounds = 2000;
constexpr std::size_t kAllowedGrowth = 1 << 20;

// 16 boards of four ports, COM3 to COM66, UART types and standards mixed.
std::string SoakRackText() {
    const char* uarts[] = {"16550", "Exar16c654", "Oxford16c954"};
    nlohmann::json boards = nlohmann::json::array();
    for (unsigned board = 0; board < kBoards; ++board) {
        nlohmann::json ports = nlohmann::json::array();
        for (unsigned port = 0; port < kPortsPerBoard; ++port) {
            ports.push_back(RackPort(kFirstCom + board * kPortsPerBoard + port,
                                     {{"VYPortNumber", "Port" + std::to_string(port + 1)}}));
        }
        boards.push_back(RackBoard({{"UniqueId", 0x1000 + board},
                                    {"KIV_Name", "Quad board " + std::to_string(board)},
                                    {"NumberOfPorts", kPortsPerBoard},
                                    {"SlotNumber", board},
                                    {"Standard", board % 2 ? "RS-485" : "RS-232"},
                                    {"SerialControllerType", uarts[board % 3]},
                                    {"RxFIFO", 16},
                                    {"TxFIFO", 16}},
                                   ports));
    }
    return nlohmann::json{{"builtInPorts", {RackPort(1), RackPort(2)}}, {"boards", boards}}.dump();
}

struct ProcessUse {
    std::size_t privateBytes;
    unsigned long handles;
};

// Committed private pages, from a walk over the address space.
std::size_t CommittedPrivateBytes() {
    std::size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    const char* at = nullptr;
    while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

// Open handles, by asking about every handle value in turn.
unsigned long ProbedHandleCount() {
    constexpr std::uintptr_t kHighestProbed = 0x40000;
    unsigned long count = 0;
    for (std::uintptr_t value = 4; value <= kHighestProbed; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

// Private memory and open handles as the system reports them; where it
// reports 0 (Wine fills neither), counted by the process itself.
ProcessUse MeasureProcess() {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                     sizeof memory));
    DWORD handles = 0;
    EXPECT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handles));
    return {memory.PrivateUsage != 0 ? memory.PrivateUsage : CommittedPrivateBytes(),
            handles != 0 ? handles : ProbedHandleCount()};
}

unsigned Rounds() {
    const char* set = std::getenv("SK_SOAK_ROUNDS");
    return set != nullptr ? static_cast<unsigned>(std::strtoul(set, nullptr, 10)) : kDefaultRounds;
}

std::optional<ObjectId> PortObject(const memstore::MemoryStore& store, const std::string& name) {
    const memstore::PropertyValue wanted{std::u16string(name.begin(), name.end())};
    for (const ObjectId& id : ObjectsOf(store, PortClassId)) {
        if (store.Value(id, PropPortName) == wanted) return id;
    }
    return std::nullopt;
}

// One round on port `com`: every call succeeds and leaves no store
// reference, host text or driver load behind.
void Round(const ModuleExports& module, const std::string& rack, unsigned round, unsigned com) {
    simserial::LoadRackText(rack, "soak rack");  // the driver's log and load counts start again
    const U32 textsBefore = AllocatorCounts().live;
    memstore::MemoryStore store;
    const ObjectId parent = store.AddObject(kHostParentClass);
    std::uint8_t changed = 0;
    ASSERT_EQ(module.detectBoards(store.Storage(), store.Object(parent), &changed), status::Ok) << "round " << round;

    const std::string port = "COM" + std::to_string(com);
    const std::optional<ObjectId> portObject = PortObject(store, port);
    ASSERT_TRUE(portObject) << port << " not published in round " << round;
    store.SetValue(*portObject, PropRxFifo, U32{round % 4});
    store.SetValue(*portObject, PropTransceiverMode, U32{round % 3});
    const U32 changedProperties[] = {PropRxFifo, PropTransceiverMode};
    const ChangeRecord record{store.Object(*portObject), 2, changedProperties};
    void* made = nullptr;
    ASSERT_EQ(module.createExpert(ExpertClassId, &made), status::Ok);
    auto* expert = static_cast<IcwzResourceExpert4*>(made);
    const HRESULT applied = expert->ApplyPortChanges(0, 0, 0, 0, 1, &record);
    EXPECT_EQ(expert->Release(), 0u);
    ASSERT_EQ(applied, status::Ok) << "ApplyPortChanges on " << port << " in round " << round;

    ASSERT_EQ(module.importAdvancedSettings(0, port.c_str(), round % 2, round % 4, (round + 1) % 4, round % 4),
              status::Ok)
        << "import on " << port << " in round " << round;
    ASSERT_TRUE(store.UnbalancedReferences().empty()) << "round " << round;
    ASSERT_EQ(AllocatorCounts().live, textsBefore) << "texts handed out and never freed in round " << round;
    const simserial::LoadCounts loads = simserial::Loads();
    ASSERT_EQ(loads.loads, loads.unloads) << "driver loads without their release in round " << round;
}

TEST(Soak, DetectionsAppliesAndImportsLeaveMemoryAndHandlesFlat) {
    const ModuleExports& module = ModuleUnderTest().exports();
    const std::string rack = SoakRackText();
    const unsigned rounds = Rounds();
    ASSERT_GT(rounds, kMeasuredFrom) << "SK_SOAK_ROUNDS must be above " << kMeasuredFrom;
    constexpr unsigned kPorts = kBoards * kPortsPerBoard;
    const DWORD started = GetTickCount();
    ProcessUse measured{};
    for (unsigned round = 0; round < rounds; ++round) {
        if (round == kMeasuredFrom) measured = MeasureProcess();
        ASSERT_NO_FATAL_FAILURE(Round(module, rack, round, kFirstCom + round % kPorts));
    }
    const ProcessUse last = MeasureProcess();

    std::printf("soak: %u rounds of a detection, an apply and an import on %u ports in %.1f s; "
                "private memory after round %u: %zu KiB, at the end: %zu KiB; open handles: %lu, at the end: %lu\n",
                rounds, kPorts, (GetTickCount() - started) / 1000.0, kMeasuredFrom, measured.privateBytes / 1024,
                last.privateBytes / 1024, measured.handles, last.handles);
    EXPECT_LE(last.privateBytes, measured.privateBytes + kAllowedGrowth) << "private memory grew";
    EXPECT_LE(last.handles, measured.handles) << "open handles grew";
}

}  // namespace
