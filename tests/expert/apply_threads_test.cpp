// Two host threads applying changes through one expert at once: each call
// opens its own driver channel, so neither disturbs the other.
#include <atomic>
#include <thread>

#include "expert/apply_fixture.h"

namespace {

constexpr int kRounds = 100;

// One thread's port, in a store of its own (the store serves one thread).
struct ThreadPort {
    explicit ThreadPort(const std::u16string& name, U32 txFifo) {
        id = store.AddObject(PortClassId);
        store.SetValue(id, PropPortName, name);
        store.SetValue(id, PropTxFifo, txFifo);
        record = {store.Object(id), 1, &kTxFifo};
    }
    static constexpr PropertyId kTxFifo = PropTxFifo;
    memstore::MemoryStore store;
    ObjectId id{};
    ChangeRecord record{};
    int succeeded = 0;
};

TEST_F(ApplyPortChangesTest, TwoThreadsApplyAtOnceEachOnItsOwnChannel) {
    ThreadPort ports[] = {ThreadPort(u"COM1", 16), ThreadPort(u"COM2", 8)};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (ThreadPort& port : ports) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                if (expert->ApplyPortChanges(0, 0, 0, 0, 1, &port.record) == status::Ok) ++port.succeeded;
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();

    int sentToCom1 = 0, sentToCom2 = 0;
    for (const simserial::LoggedRequest& request : simserial::Log()) {
        const std::string line = DescribeRequest(request);
        if (line == "[COM1] TxFIFO=16") ++sentToCom1;
        if (line == "[COM2] TxFIFO=8") ++sentToCom2;
    }
    EXPECT_EQ(simserial::Log().size(), 2u * kRounds) << "nothing else reached the driver";
    for (ThreadPort& port : ports) {
        EXPECT_EQ(port.succeeded, kRounds);
        EXPECT_THAT(port.store.UnbalancedReferences(), ::testing::IsEmpty());
    }
    EXPECT_EQ(sentToCom1, kRounds);
    EXPECT_EQ(sentToCom2, kRounds);
    ExpectNothingLeftBehind();
}

}  // namespace
