// The expert's reference count is the one value that host threads may change
// at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "expert/serial_resource_expert.h"

namespace {

// Counts how often the expert is destroyed; its record lives outside it.
class DestructionCounter : public cSerialResourceExpert {
public:
    // The counter is borrowed and is read after the expert is gone, so it must live in the test
    // and not in the object.
    explicit DestructionCounter(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    // Counts first and calls the base afterwards, because the base may free this object and
    // destroyed_ could then no longer be read.
    void* SK_STDCALL Destroy(U32 flags) override {
        destroyed_->fetch_add(1);
        return cSerialResourceExpert::Destroy(flags);
    }

private:
    std::atomic<int>* destroyed_;
};

TEST(ExpertThreads, ConcurrentAddRefAndReleaseKeepAnExactCount) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> destroyed{0};
    auto* expert = new DestructionCounter(&destroyed);
    // This reference is held during the whole run, so the count moves between 1 and 17 (8 threads
    // with two each on top) and can't touch zero early.
    expert->AddRef();

    // The threads spin until this is set, so that they run against each other and not one after
    // another as they are started.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                expert->AddRef();
                expert->AddRef();
                expert->Release();
                expert->Release();
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();

    // The 320000 AddRefs and as many Releases cancel out. One update lost between two threads
    // would leave another number here.
    EXPECT_EQ(expert->referenceCount(), 1);
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(expert->Release(), 0u);
    EXPECT_EQ(destroyed.load(), 1) << "destroyed exactly once";
}

TEST(ExpertThreads, LastReleaseAmongManyThreadsDestroysOnce) {
    constexpr int kThreads = 8;
    std::atomic<int> destroyed{0};
    auto* expert = new DestructionCounter(&destroyed);
    // One reference for each thread and none for the test: the eight Releases answer 7 down to 0
    // in some order, and whichever gets 0 destroys the expert.
    for (int t = 0; t < kThreads; ++t) expert->AddRef();

    std::atomic<bool> go{false};
    std::atomic<int> zeros{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            if (expert->Release() == 0) zeros.fetch_add(1);
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
    // Both counters live outside the expert, which no longer exists after the join and must not be
    // touched here.
    EXPECT_EQ(zeros.load(), 1);
    EXPECT_EQ(destroyed.load(), 1);
}

}  // namespace
