// Diagnosed applies on several host threads at once: each call's lines
// carry its own thread's counts and failures, and no line is torn or mixed
// with another. Natively all threads append to one file. Under Wine they
// go to the debugger instead: Wine emulates a handle that only appends by
// writing at the end it last saw, so that lines of handles appending at the
// same moment overwrite each other there (Windows itself always appends).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/diagnostics_fixture.h"
#include "expert/apply_fixture.h"
#include "support/simulated_driver_fixture.h"

namespace {

using ::testing::AnyOf;

constexpr int kRounds = 30;
constexpr PropertyId kFifos[] = {PropRxFifo, PropTxFifo};

// One thread's port, in a store of its own (the store serves one thread).
struct ThreadPort {
    explicit ThreadPort(const std::u16string& name) {
        id = store.AddObject(PortClassId);
        store.SetValue(id, PropPortName, name);
        store.SetValue(id, PropRxFifo, 16u);
        store.SetValue(id, PropTxFifo, 8u);
        record = {store.Object(id), 2, kFifos};
    }
    memstore::MemoryStore store;
    ObjectId id{};
    ChangeRecord record{};
    DWORD thread = 0;
};

// The lines written while `work` runs, by the thread that wrote them.
using LinesByThread = std::map<DWORD, std::vector<std::string>>;

#if defined(_WIN32)

template <class Work>
LinesByThread LinesWrittenBy(Work work, const std::filesystem::path&) {
    const DiagnosticsSetting setting("debugger");
    LinesByThread lines;
    for (const auto& [thread, text] : DebuggerTextsByThread(work)) lines[thread] = CheckedLines(text);
    return lines;
}

#else

template <class Work>
LinesByThread LinesWrittenBy(Work work, const std::filesystem::path& file) {
    {
        const DiagnosticsSetting setting(file.string());
        work();
    }
    LinesByThread lines;
    for (const std::string& line : LinesOf(file)) {
        const std::size_t number = line.find(' ') + 1;
        lines[static_cast<DWORD>(std::stoul(line.substr(number, line.find(':') - number)))].push_back(line);
    }
    return lines;
}

#endif

class DiagnosedApplyThreadsTest : public ApplyPortChangesTest {
protected:
    DiagnosticsFile file;
};

TEST_F(DiagnosedApplyThreadsTest, EachCallWritesItsOwnCountsAndFailures) {
    // COM4 refuses TxFIFO: its calls fail after both requests.
    ThreadPort ports[] = {ThreadPort(u"COM1"), ThreadPort(u"COM2"), ThreadPort(u"COM3"), ThreadPort(u"COM4")};
    const LinesByThread lines = LinesWrittenBy(
        [&] {
            std::atomic<bool> go{false};
            std::vector<std::thread> threads;
            for (ThreadPort& port : ports) {
                threads.emplace_back([&] {
                    port.thread = GetCurrentThreadId();
                    while (!go.load()) std::this_thread::yield();
                    for (int round = 0; round < kRounds; ++round) expert->ApplyPortChanges(0, 0, 0, 0, 1, &port.record);
                });
            }
            go.store(true);
            for (std::thread& thread : threads) thread.join();
        },
        file.path);

    EXPECT_EQ(lines.size(), std::size(ports)) << "lines of threads that made no call";
    for (const ThreadPort& port : ports) {
        const bool refused = &port == &ports[3];
        const auto own = lines.find(port.thread);
        ASSERT_NE(own, lines.end());
        ASSERT_EQ(own->second.size(), refused ? 2u * kRounds : kRounds);
        const std::string prefix = "serialkiv " + std::to_string(port.thread) + ": ";
        for (std::size_t i = 0; i < own->second.size(); ++i) {
            const std::string& line = own->second[i];
            EXPECT_THAT(line, ::testing::StartsWith(prefix));
            if (refused && i % 2 == 0) {
                EXPECT_THAT(line, FailureAt("ApplyPortChanges: apply, record 1 \"COM4\"",
                                            "driver request SetU32 COM4 \"TxFIFO\" = 8 refused: 0x80004005 E_FAIL"));
            } else {
                // Each holds the port object once and frees its name.
                EXPECT_THAT(line, Closing("ApplyPortChanges 1 record", ClosingCounts{2, 4, 2, 1},
                                          refused ? "0x80004005 E_FAIL" : "0x00000000 S_OK"));
            }
        }
        EXPECT_THAT(port.store.UnbalancedReferences(), ::testing::IsEmpty());
    }
    ExpectNothingLeftBehind();
}

// A board comparison in a store of its own whose first GetID can be held
// until the test lets it go.
struct HeldComparison {
    HeldComparison() { store.SetHooks(&recorder); }
    std::uint8_t Compare() {
        return ModuleUnderTest().exports().isSecondBoardGreater(store.Object(first), store.Object(second));
    }
    memstore::MemoryStore store;
    memstore::CallRecorder recorder;
    ObjectId first = store.AddObject(BoardClassId);
    ObjectId second = store.AddObject(BoardClassId);
    DWORD thread = 0;
};

// 64 diagnosed calls held inside the store at once: one more call goes
// undiagnosed, a comparison or one that sends driver requests, and once
// they have ended a call is diagnosed again.
TEST(DiagnosedCallsAtOnce, ACallBeyondSixtyFourHeldAtOnceWritesNothing) {
    constexpr std::size_t kMostAtOnce = 64;
    const DiagnosticsFile file;
    std::vector<HeldComparison> held(kMostAtOnce);
    HeldComparison beyond;
    std::atomic<std::size_t> arrived{0};
    std::atomic<bool> letGo{false};
    for (HeldComparison& comparison : held) {
        comparison.recorder.RewriteCall(memstore::StoreMethod::GetID, 1, [&](memstore::StoreCall&, HRESULT result) {
            ++arrived;
            while (!letGo.load()) std::this_thread::yield();
            return result;
        });
    }
    // Its import is refused the port's standard.
    simserial::LoadRack({{"builtInPorts", {RackPort(5, {{"SerialControllerType", "16550"}})}}});
    const LinesByThread lines = LinesWrittenBy(
        [&] {
            std::vector<std::thread> threads;
            for (HeldComparison& comparison : held) {
                threads.emplace_back([&comparison] {
                    comparison.thread = GetCurrentThreadId();
                    EXPECT_EQ(comparison.Compare(), 0);
                });
            }
            while (arrived.load() != kMostAtOnce) std::this_thread::yield();
            EXPECT_EQ(beyond.Compare(), 0);  // the 65th
            // A 65th call that sends driver requests, which no operation counts.
            EXPECT_EQ(ModuleUnderTest().exports().importAdvancedSettings(0, "COM5", 0, 0, 0, 0), status::Fail);
            letGo.store(true);
            for (std::thread& thread : threads) thread.join();
            EXPECT_EQ(beyond.Compare(), 0);  // diagnosed again
        },
        file.path);

    // Objects of no detected board: each diagnosed comparison writes its line.
    const auto closing = Closing("SerialKiv_IsSecondBoardGreater first board object no detected board", 0, 2, "answered 0");
    EXPECT_EQ(lines.size(), kMostAtOnce + 1);
    for (const HeldComparison& comparison : held) {
        const auto own = lines.find(comparison.thread);
        ASSERT_NE(own, lines.end());
        EXPECT_THAT(own->second, ::testing::ElementsAre(closing));
    }
    const auto main = lines.find(GetCurrentThreadId());
    ASSERT_NE(main, lines.end());
    EXPECT_THAT(main->second, ::testing::ElementsAre(closing)) << "only the call after the 64 had ended";
}

}  // namespace
