// The project's own host utility library: cwzAlloc and cwzFree over the C
// heap, with the bookkeeping that tests read back (every block handed out,
// every block given back, and blocks given back that it never handed out).
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "cwzutils_testing.h"
#include "serialkiv/cwzutils.h"

namespace {

struct Ledger {
    std::mutex mutex;
    std::unordered_set<void*> live;
    CwzUtilsCounts counts{};
    U32 failuresPending = 0;
    U32 pattern = kCwzTestingNoPattern;
};

Ledger& TheLedger() {
    static Ledger* ledger = new Ledger;  // lives until the process ends, past every static destructor
    return *ledger;
}

}  // namespace

extern "C" {

void* SK_STDCALL cwzAlloc(U32 size) {
    Ledger& ledger = TheLedger();
    std::lock_guard lock(ledger.mutex);
    if (ledger.failuresPending > 0) {
        --ledger.failuresPending;
        ++ledger.counts.refusedAllocations;
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) return nullptr;
    if (ledger.pattern != kCwzTestingNoPattern) std::memset(block, static_cast<int>(ledger.pattern & 0xFF), size);
    ledger.live.insert(block);
    ++ledger.counts.allocations;
    return block;
}

void SK_STDCALL cwzFree(void* block) {
    if (block == nullptr) return;
    Ledger& ledger = TheLedger();
    std::lock_guard lock(ledger.mutex);
    if (ledger.live.erase(block) == 0) {
        ++ledger.counts.unknownFrees;  // never handed out, or given back twice: leave it alone
        return;
    }
    ++ledger.counts.frees;
    std::free(block);
}

void SK_STDCALL cwzTesting_GetCounts(CwzUtilsCounts* counts) {
    Ledger& ledger = TheLedger();
    std::lock_guard lock(ledger.mutex);
    *counts = ledger.counts;
    counts->live = static_cast<U32>(ledger.live.size());
}

void SK_STDCALL cwzTesting_RefuseAllocations(U32 count) {
    Ledger& ledger = TheLedger();
    std::lock_guard lock(ledger.mutex);
    ledger.failuresPending = count;
}

void SK_STDCALL cwzTesting_FillAllocations(U32 pattern) {
    Ledger& ledger = TheLedger();
    std::lock_guard lock(ledger.mutex);
    ledger.pattern = pattern;
}

}  // extern "C"
