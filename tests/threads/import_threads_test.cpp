// Settings imports on several host threads at once, each through a driver
// channel of its own: every import succeeds, each port receives exactly its
// own settings in its own order, and every load of the driver library is
// released.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/module_fixture.h"
#include "support/simulated_driver_fixture.h"

namespace {

using nlohmann::json;

struct ThreadPort {
    unsigned com;
    const char* uartType;
    const char* standard;
    std::vector<U32> rxLevels;  // empty: the UART keeps its own
    std::vector<U32> txLevels;
};

// Each UART type appears once with RS-485 and once with RS-232, so ports with and without levels
// are both tried with and without a transceiver mode.
const std::vector<ThreadPort> kPorts = {
    {1, "16550", "RS-485", {1, 4, 8, 14}, {1, 4, 8, 16}},
    {2, "Exar16c654", "RS-232", {8, 16, 56, 60}, {8, 32, 48, 56}},
    {3, "Oxford16c954", "RS-485", {}, {}},
    {4, "16550", "RS-232", {1, 4, 8, 14}, {1, 4, 8, 16}},
    {5, "Exar16c654", "RS-485", {8, 16, 56, 60}, {8, 32, 48, 56}},
    {6, "Oxford16c954", "RS-232", {}, {}},
};
constexpr U32 kRounds = 40;

// The settings of one round: every index runs through 0 to 3.
struct Settings {
    std::uint8_t forceFifo;
    U32 tx;
    U32 rx;
    U32 mode;
};
// The offsets keep tx, rx and mode different from each other in every round, so swapped arguments
// would show. Round 5 gives forceFifo 1, tx 1, rx 2 and mode 3.
Settings RoundSettings(U32 round) { return {static_cast<std::uint8_t>(round % 2), round % 4, (round + 1) % 4, (round + 2) % 4}; }

// The set requests that one port receives over all rounds, as "attribute value".
std::vector<std::string> ExpectedSets(const ThreadPort& port) {
    std::vector<std::string> sets;
    for (U32 round = 0; round < kRounds; ++round) {
        const Settings settings = RoundSettings(round);
        // The order of these pushes is part of the check: RxFIFO comes before TxFIFO, although the
        // import takes tx first. Round 5 on COM1 gives ForceFifoEnable 1, RxFIFO 8, TxFIFO 4,
        // TransceiverMode 131.
        sets.push_back("ForceFifoEnable " + std::to_string(settings.forceFifo));
        if (!port.rxLevels.empty()) sets.push_back("RxFIFO " + std::to_string(port.rxLevels[settings.rx]));
        if (!port.txLevels.empty()) sets.push_back("TxFIFO " + std::to_string(port.txLevels[settings.tx]));
        if (std::string(port.standard) == "RS-485") sets.push_back("TransceiverMode " + std::to_string(128 + settings.mode));
    }
    return sets;
}

// Requests of different ports may interleave in the one log. Grouping them by resource keeps the
// order within each port, the only order that the test can predict.
std::map<std::string, std::vector<std::string>> LoggedSetsByPort() {
    std::map<std::string, std::vector<std::string>> sets;
    for (const simserial::LoggedRequest& request : simserial::Log()) {
        const auto value = request.SetValue();
        // Requests without a set value are left out, as ExpectedSets lists none.
        if (!value) continue;
        sets[request.resource.value_or("")].push_back(request.AttributeName() + " " + std::to_string(*value));
    }
    return sets;
}

TEST(ImportThreads, ImportsOnSeveralThreadsAtOnceEachReachOnlyTheirOwnPort) {
    json ports = json::array();
    for (const ThreadPort& port : kPorts)
        ports.push_back(RackPort(port.com, {{"SerialControllerType", port.uartType}, {"Standard", port.standard}}));
    simserial::LoadRack({{"builtInPorts", ports}});
    const auto import = ModuleUnderTest().exports().importAdvancedSettings;

    // Holds the threads back until all have been created, so that their imports can overlap.
    std::atomic<bool> go{false};
    std::atomic<unsigned> failures{0};
    std::vector<std::thread> threads;
    for (const ThreadPort& port : kPorts) {
        // The number is copied because port ends with its loop turn; the locals captured by
        // reference outlive the threads, which are joined below.
        threads.emplace_back([&, com = port.com] {
            const std::string name = "COM" + std::to_string(com);
            while (!go.load()) std::this_thread::yield();
            for (U32 round = 0; round < kRounds; ++round) {
                const Settings settings = RoundSettings(round);
                if (import(0, name.c_str(), settings.forceFifo, settings.tx, settings.rx, settings.mode) != status::Ok)
                    failures.fetch_add(1);
            }
        });
    }
    go.store(true);
    // The log and the load counts are read only after this, when no import is still running.
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(failures.load(), 0u);
    const auto sets = LoggedSetsByPort();
    for (const ThreadPort& port : kPorts) {
        const auto logged = sets.find("COM" + std::to_string(port.com));
        ASSERT_NE(logged, sets.end()) << "COM" << port.com;
        EXPECT_EQ(logged->second, ExpectedSets(port)) << "COM" << port.com;
    }
    const simserial::LoadCounts counts = simserial::Loads();
    // Without a first load the equality below would hold trivially, 0 against 0.
    EXPECT_GE(counts.loads, 1u);
    EXPECT_EQ(counts.unloads, counts.loads) << "every load of the library released";
}

}  // namespace
