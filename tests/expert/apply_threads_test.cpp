// Several host threads applying changes through one expert at once: each
// call opens its own driver channel, so none disturbs another.
#include <atomic>
#include <iterator>
#include <map>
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

TEST_F(ApplyPortChangesTest, SeveralThreadsApplyAtOnceEachOnItsOwnChannel) {
    ThreadPort ports[] = {ThreadPort(u"COM1", 16), ThreadPort(u"COM2", 8), ThreadPort(u"COM3", 4)};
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

    std::map<std::string, int> sent;
    for (const simserial::LoggedRequest& request : simserial::Log()) ++sent[DescribeRequest(request)];
    EXPECT_EQ(simserial::Log().size(), std::size(ports) * kRounds) << "nothing else reached the driver";
    for (ThreadPort& port : ports) {
        EXPECT_EQ(port.succeeded, kRounds);
        EXPECT_THAT(port.store.UnbalancedReferences(), ::testing::IsEmpty());
    }
    EXPECT_EQ(sent["[COM1] TxFIFO=16"], kRounds);
    EXPECT_EQ(sent["[COM2] TxFIFO=8"], kRounds);
    EXPECT_EQ(sent["[COM3] TxFIFO=4"], kRounds);
    ExpectNothingLeftBehind();
}

}  // namespace
