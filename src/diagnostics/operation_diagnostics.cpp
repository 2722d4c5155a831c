#include "diagnostics/operation_diagnostics.h"

#include <cstring>

#include "serialkiv/status_names.h"

namespace diagnostics {

std::atomic<std::uint32_t> detail::liveOperations{0};

namespace {

// The operations that run at once, each under the thread it runs on. A
// slot is claimed by writing the thread's number into an empty one; only
// that thread then reads or writes its operation, so the pointer needs no
// synchronisation of its own beyond the claim and the release.
struct Slot {
    std::atomic<DWORD> thread{0};
    Operation* operation = nullptr;
};

// Far more than a host runs at once; a call beyond them goes undiagnosed.
constexpr std::size_t kMostAtOnce = 64;
Slot slots[kMostAtOnce];

// The slot taken, or kMostAtOnce when every one is.
std::size_t Claim(DWORD thread, Operation* operation) noexcept {
    for (std::size_t i = 0; i < kMostAtOnce; ++i) {
        DWORD empty = 0;
        if (slots[i].thread.compare_exchange_strong(empty, thread, std::memory_order_acquire,
                                                    std::memory_order_relaxed)) {
            slots[i].operation = operation;
            detail::liveOperations.fetch_add(1, std::memory_order_relaxed);
            return i;
        }
    }
    return kMostAtOnce;
}

void Release(std::size_t taken) noexcept {
    slots[taken].operation = nullptr;
    detail::liveOperations.fetch_sub(1, std::memory_order_relaxed);
    slots[taken].thread.store(0, std::memory_order_release);
}

const char* StepName(Step step) noexcept {
    switch (step) {
    case Step::DriverLoading: return "driver loading";
    case Step::Enumeration: return "enumeration";
    case Step::FastStorageQuery: return "fast-storage query";
    case Step::Reconciliation: return "reconciliation";
    case Step::PortPublication: return "port publication";
    case Step::BoardPublication: return "board publication";
    case Step::Apply: return "apply";
    case Step::Import: return "import";
    case Step::BoardOrder: return "board order";
    }
    return "";
}

std::int64_t Now() noexcept {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

Operation* CurrentOperation() noexcept {
    if (!AnyOperationDiagnosed()) return nullptr;
    const DWORD thread = GetCurrentThreadId();
    for (Slot& slot : slots) {
        if (slot.thread.load(std::memory_order_relaxed) == thread) return slot.operation;
    }
    return nullptr;
}

void Operation::Start() noexcept {
    if (!output_.Open(exportName_)) return;
    thread_ = GetCurrentThreadId();
    slot_ = Claim(thread_, this);
    on_ = slot_ != kMostAtOnce;
    if (!on_) {
        output_.Close();
        return;
    }
    started_ = Now();
}

Operation::~Operation() {
    if (on_) Release(slot_);
}

HRESULT Operation::Ended(HRESULT result) noexcept {
    if (on_) WriteClosingLine(SerialKivStatusName(result), static_cast<std::uint32_t>(result), true);
    return result;
}

std::uint8_t Operation::Answered(std::uint8_t answer) noexcept {
    const bool wanted = !quietUnlessAmiss_ || amiss_ || output_.Verbose();
    if (on_ && wanted) WriteClosingLine(answer != 0 ? "answered 1" : "answered 0", 0, false);
    return answer;
}

void Operation::WriteClosingLine(const char* result, std::uint32_t hex, bool withHex) noexcept {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    const std::int64_t ticks = Now() - started_;
    const std::uint64_t microseconds =
        frequency.QuadPart > 0 && ticks > 0 ? static_cast<std::uint64_t>(ticks) * 1000000 / frequency.QuadPart : 0;
    static constexpr char kThousandths[] = "000";

    DiagnosticsLine counted;
    StartLine(counted);
    if (!arguments_.Empty()) counted.Text(" ").Text(arguments_);
    counted.Text(": ").Decimal(driverRequests_).Text(" driver requests, ");
    if (defaultsUsed_ != 0) {
        counted.Decimal(defaultsUsed_)
            .Text(defaultsUsed_ == 1 ? " attribute unanswered, default used, " : " attributes unanswered, defaults used, ");
    }
    counted.Decimal(storeCalls_).Text(" store calls, ").Decimal(referenceCalls_).Text(" reference calls, ");
    counted.Decimal(textFrees_).Text(" text frees, ");

    PlainText<80> ending;
    const std::uint64_t fraction = microseconds % 1000;
    ending.Decimal(microseconds / 1000).Text(".").Text(kThousandths, fraction < 10 ? 2 : fraction < 100 ? 1 : 0);
    ending.Decimal(fraction).Text(" ms: ");
    if (withHex) ending.Hex(hex).Text(" ");
    ending.Text(result);

    // The time and the result always end the line; should the counts of a
    // call with long arguments not leave room for them, the counts are cut.
    static constexpr char kCut[] = "... ";
    DiagnosticsLine line;
    if (counted.Length() + ending.Length() <= DiagnosticsLine::kCapacity) {
        line.Text(counted);
    } else {
        line.Text(counted.Get(), DiagnosticsLine::kCapacity - ending.Length() - (sizeof kCut - 1)).Text(kCut);
    }
    line.Text(ending);
    Write(line);
}

void Operation::StartLine(DiagnosticsLine& line) const noexcept {
    line.Text("serialkiv ").Decimal(thread_).Text(": ").Text(exportName_);
}

DiagnosticsLine Operation::FailureLine() const noexcept {
    DiagnosticsLine line;
    StartLine(line);
    line.Text(": ").Text(StepName(step_));
    if (!subject_.Empty()) line.Text(", ").Text(subject_);
    line.Text(": ");
    return line;
}

void Operation::Write(DiagnosticsLine& line) noexcept {
    const char* lineEnd = output_.LineEnd();
    const std::size_t length = line.Length() + std::strlen(lineEnd);
    output_.Write(line.WithLineEnd(lineEnd), length);
    amiss_ = true;
}

}  // namespace diagnostics
