// Diagnosed applies on several host threads at once, all writing to one
// file: each call's lines carry its own thread's counts and failures, and
// no line is torn or mixed with another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/diagnostics_fixture.h"
#include "expert/apply_fixture.h"

namespace {

using ::testing::Each;
using ::testing::SizeIs;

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

class DiagnosedApplyThreadsTest : public ApplyPortChangesTest {
protected:
    void TearDown() override {
        ApplyPortChangesTest::TearDown();
        std::filesystem::remove_all(file);
    }
    const std::filesystem::path file = FreshTemporaryPath("lines.txt");
};

TEST_F(DiagnosedApplyThreadsTest, EachCallWritesItsOwnCountsAndFailures) {
    // COM4 refuses TxFIFO: its calls fail after both requests.
    ThreadPort ports[] = {ThreadPort(u"COM1"), ThreadPort(u"COM2"), ThreadPort(u"COM3"), ThreadPort(u"COM4")};
    const DiagnosticsSetting setting(file.string());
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

    std::map<std::string, std::vector<std::string>> linesByThread;
    const std::vector<std::string> lines = LinesOf(file);
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        linesByThread[line.substr(0, colon == std::string::npos ? 0 : colon)].push_back(line);
    }
    EXPECT_EQ(lines.size(), std::size(ports) * kRounds + kRounds) << "a closing line per call, a failure line per COM4 call";
    for (const ThreadPort& port : ports) {
        const bool refused = &port == &ports[3];
        const std::vector<std::string>& own = linesByThread["serialkiv " + std::to_string(port.thread)];
        ASSERT_THAT(own, SizeIs(refused ? 2 * kRounds : kRounds));
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (refused && i % 2 == 0) {
                EXPECT_THAT(own[i], FailureAt("ApplyPortChanges: apply, record 1 \"COM4\"",
                                              "driver request SetU32 COM4 \"TxFIFO\" = 8 refused: 0x80004005 E_FAIL"));
            } else {
                EXPECT_THAT(own[i], Closing("ApplyPortChanges 1 record", 2, 4,
                                            refused ? "0x80004005 E_FAIL" : "0x00000000 S_OK"));
            }
        }
        EXPECT_THAT(port.store.UnbalancedReferences(), ::testing::IsEmpty());
    }
    ExpectNothingLeftBehind();
}

}  // namespace
