// The memory of thrown exceptions. The runtime's own version reserves an
// arena of about 19 KB and a semaphore at start-up and gives neither back
// at unload, so that every load of the module cost the host process both.
// Here an exception is allocated with malloc, as the runtime does too; only
// when malloc fails does it come from a small fixed reserve in the image,
// claimed and given back with atomic operations, which needs no set-up and
// leaves nothing behind.
//
// The runtime keeps its bookkeeping in a header in front of the thrown
// object, which it fills in; the sizes below are those of this target's
// runtime (learned from its __cxa_allocate_exception and
// __cxa_allocate_dependent_exception) and a release test holds them
// against the toolchain's library.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

constexpr std::size_t kExceptionHeaderSize = 96;
constexpr std::size_t kDependentExceptionSize = 80;

// Room for the largest object the module throws (a status or a store
// failure, a few words) with its header, and for a dependent exception.
constexpr std::size_t kReserveBlockSize = kExceptionHeaderSize + 64;
static_assert(kReserveBlockSize >= kDependentExceptionSize);
// A thread has at most two exceptions alive (one being handled, one thrown
// by the handler); the reserve lets eight threads fail at once with no
// heap left before any of them waits.
constexpr std::size_t kReserveBlocks = 16;

struct alignas(16) ReserveBlock {
    unsigned char bytes[kReserveBlockSize];
};
ReserveBlock reserve[kReserveBlocks];
std::atomic<bool> reserveTaken[kReserveBlocks];

// A block of the heap, or of the reserve; with no heap and the reserve all
// taken by other threads' exceptions, the caller waits for one of them to
// be freed, which happens as soon as that thread's barrier has caught it.
// Only an object too large for a reserve block with no heap left cannot be
// thrown: terminate then takes the barrier's way out (last_resort.cpp). The
// module throws none.
void* ExceptionBlock(std::size_t size) {
    if (void* block = std::malloc(size)) return block;
    if (size > kReserveBlockSize) std::terminate();
    for (;;) {
        for (std::size_t i = 0; i < kReserveBlocks; ++i)
            if (!reserveTaken[i].exchange(true, std::memory_order_acquire)) return reserve[i].bytes;
        Sleep(0);
    }
}

void FreeExceptionBlock(void* block) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    const auto* first = reserve[0].bytes;
    if (bytes >= first && bytes < first + sizeof reserve) {
        reserveTaken[static_cast<std::size_t>(bytes - first) / sizeof(ReserveBlock)].store(false,
                                                                                            std::memory_order_release);
        return;
    }
    std::free(block);
}

}  // namespace

extern "C" void* __cxa_allocate_exception(std::size_t thrownSize) noexcept {
    auto* header = static_cast<unsigned char*>(ExceptionBlock(kExceptionHeaderSize + thrownSize));
    std::memset(header, 0, kExceptionHeaderSize);
    return header + kExceptionHeaderSize;
}

extern "C" void __cxa_free_exception(void* thrown) noexcept {
    FreeExceptionBlock(static_cast<unsigned char*>(thrown) - kExceptionHeaderSize);
}

extern "C" void* __cxa_allocate_dependent_exception() noexcept {
    void* dependent = ExceptionBlock(kDependentExceptionSize);
    std::memset(dependent, 0, kDependentExceptionSize);
    return dependent;
}

extern "C" void __cxa_free_dependent_exception(void* dependent) noexcept { FreeExceptionBlock(dependent); }
