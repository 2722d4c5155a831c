/*
 * Wraps the process's allocation functions around glibc's own and passes each request's size to
 * Note, which walks the call stack outward until a frame decides whom to charge. AllocProbe_Start
 * fills the tables of code ranges that the walk looks up and sets the running flag last. The
 * totals are atomics because several threads may allocate at once; AllocProbe_Stop clears the flag
 * and reads them. An object mapped after the start is in no table, so a frame of it ends the walk
 * uncounted.
 */
#include "alloc_probe.h"

#include <dlfcn.h>
#include <unistd.h>
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstddef>
#include <cstring>

namespace {

struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool Holds(std::uintptr_t address) const { return address >= begin && address < end; }
};

// The executable segments of the counted object and of the runtime, found
// once per start; a fixed table, since the probe must not allocate.
constexpr int kMaxRanges = 64;
CodeRange counted[kMaxRanges];
int countedRanges = 0;
CodeRange runtime[kMaxRanges];
int runtimeRanges = 0;
CodeRange loader[kMaxRanges];
int loaderRanges = 0;

std::atomic<bool> running{false};
bool traceCounted = false;  // SK_ALLOC_PROBE_TRACE set: the stack of every counted allocation to stderr
std::atomic<std::uint64_t> countedCalls{0};
std::atomic<std::uint64_t> countedBytes{0};
std::atomic<std::uint64_t> loaderCalls{0};
std::atomic<std::uint64_t> loaderBytes{0};
// Set while the probe itself walks a stack, whose unwinder may allocate.
__attribute__((tls_model("initial-exec"))) thread_local bool walking = false;

// Compares only the file name: "/usr/lib/libc.so.6" gives "libc.so.6", which starts with
// "libc.so". The main program, which glibc lists with an empty name, matches nothing.
bool NameStarts(const char* path, const char* start) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    return std::strncmp(name, start, std::strlen(start)) == 0;
}

bool IsLoaderObject(const char* path) { return NameStarts(path, "ld-linux"); }

bool IsRuntimeObject(const char* path) {
    // The ".so" keeps relatives such as libcrypt or libmvec from matching by their first letters.
    for (const char* runtimeName : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so"}) {
        if (NameStarts(path, runtimeName)) return true;
    }
    return false;
}

struct ObjectsToFind {
    std::uintptr_t inCounted;
    std::uintptr_t inProbe;
};

// Looks at all loaded segments, not only code, so the address of a variable finds its object as
// well as that of a function.
bool Contains(const dl_phdr_info* info, std::uintptr_t address) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= begin && address < begin + segment.p_memsz) return true;
    }
    return false;
}

void AddCodeSegments(const dl_phdr_info* info, CodeRange* ranges, int& count) {
    for (int i = 0; i < info->dlpi_phnum && count < kMaxRanges; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // Return addresses lie in executable segments, so the others are of no use to the walk.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        ranges[count++] = {begin, begin + segment.p_memsz};
    }
}

int NoteObject(dl_phdr_info* info, std::size_t, void* data) {
    const auto* find = static_cast<const ObjectsToFind*>(data);
    // The counted object is tested first, so it counts even if its name is that of a runtime
    // library. The probe's own object goes with the runtime because its wrappers are the innermost
    // frames and must be passed over.
    if (Contains(info, find->inCounted)) {
        AddCodeSegments(info, counted, countedRanges);
    } else if (IsLoaderObject(info->dlpi_name)) {
        AddCodeSegments(info, loader, loaderRanges);
    } else if (Contains(info, find->inProbe) || IsRuntimeObject(info->dlpi_name)) {
        AddCodeSegments(info, runtime, runtimeRanges);
    }
    return 0;
}

bool InAny(const CodeRange* ranges, int count, std::uintptr_t address) {
    for (int i = 0; i < count; ++i) {
        if (ranges[i].Holds(address)) return true;
    }
    return false;
}

void Note(std::size_t bytes) {
    // Without the walking test, a malloc inside backtrace would come back here and start another
    // walk, without end.
    if (!running.load(std::memory_order_relaxed) || walking) return;
    walking = true;
    void* frames[64];
    const int depth = backtrace(frames, 64);
    bool throughLoader = false;
    for (int i = 0; i < depth; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        // For a stack of Note, malloc, the loader, libc and then the counted object, the loader
        // frame sets throughLoader and the object's frame adds to the loader totals. The first
        // frame of the object ends the walk, so a request is counted once at most.
        if (InAny(counted, countedRanges, address)) {
            (throughLoader ? loaderCalls : countedCalls).fetch_add(1, std::memory_order_relaxed);
            (throughLoader ? loaderBytes : countedBytes).fetch_add(bytes, std::memory_order_relaxed);
            if (traceCounted && !throughLoader) {
                backtrace_symbols_fd(frames, depth, 2);
                write(2, "--\n", 3);
            }
            break;
        }
        if (InAny(loader, loaderRanges, address)) {
            throughLoader = true;
        } else if (!InAny(runtime, runtimeRanges, address)) {
            break;
        }
    }
    walking = false;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

bool AllocProbe_Available() { return false; }

#else

extern "C" {
// These are glibc's own entry points: calling malloc from its replacement would only call the
// replacement again.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    Note(size);
    return block;
}

void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    Note(count * size);
    return block;
}

void* realloc(void* block, std::size_t size) {
    void* moved = __libc_realloc(block, size);
    // The whole new size counts, not the growth: going from 100 to 160 bytes adds 160.
    if (size != 0) Note(size);
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    Note(size);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    // memalign already notes the request, so it is not noted again here.
    void* made = memalign(alignment, size);
    if (made == nullptr) return ENOMEM;
    *block = made;
    return 0;
}
}

bool AllocProbe_Available() { return true; }

#endif

void AllocProbe_Start(const void* addressInObject) {
    // AddCodeSegments appends, so a second start would otherwise keep the ranges of the previous
    // object.
    countedRanges = 0;
    runtimeRanges = 0;
    loaderRanges = 0;
    traceCounted = std::getenv("SK_ALLOC_PROBE_TRACE") != nullptr;
    ObjectsToFind find{reinterpret_cast<std::uintptr_t>(addressInObject), reinterpret_cast<std::uintptr_t>(&Note)};
    dl_iterate_phdr(NoteObject, &find);
    // The first walk loads the unwinder, which allocates: done before counting.
    void* frames[4];
    backtrace(frames, 4);
    countedCalls = 0;
    countedBytes = 0;
    loaderCalls = 0;
    loaderBytes = 0;
    running = true;
}

AllocationCount AllocProbe_Stop() {
    running = false;
    return {countedCalls.load(), countedBytes.load(), loaderCalls.load(), loaderBytes.load()};
}
