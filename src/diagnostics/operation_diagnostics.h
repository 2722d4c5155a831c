// The diagnostics of one export call: an object on the export's stack that
// counts the driver requests, the store calls, the reference calls and the
// text frees that the call makes, and the attributes left at their
// defaults because the driver did not answer for them; that knows its
// step and the port or board it is at, writes a line for each failure as
// it happens and one when the call ends. The layers below find it through
// the calling thread (CurrentOperation), so that calls on several threads
// at once each have their own, without a lock or the heap.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "diagnostics/diagnostics_output.h"
#include "diagnostics/plain_text.h"
#include "serialkiv/abi_types.h"

namespace diagnostics {

enum class Step : std::uint8_t {
    DriverLoading,
    Enumeration,
    FastStorageQuery,
    Reconciliation,
    PortPublication,
    BoardPublication,
    Apply,
    Import,
    BoardOrder,
};

using Arguments = PlainText<96>;
using Subject = PlainText<96>;

class Operation {
public:
    // Made by an export once SettingToBeRead said so: reads the setting
    // whole and opens what it names; when that is nowhere, nothing else
    // happens until the object goes.
    Operation(const char* exportName, Step step) noexcept : exportName_(exportName), step_(step) { Start(); }
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Whether this call is diagnosed.
    explicit operator bool() const noexcept { return on_; }

    // The call's arguments in short, written after the export's name.
    Arguments& Describe() noexcept { return arguments_; }

    // The closing line; each hands its value on.
    HRESULT Ended(HRESULT result) noexcept;
    std::uint8_t Answered(std::uint8_t answer) noexcept;

    // For a call that hosts make by the thousand: its closing line is
    // written only when something was amiss (a failure line was written,
    // or NoteAmiss was called), or for every call under "verbose:".
    void QuietUnlessAmiss() noexcept { quietUnlessAmiss_ = true; }
    // Something amiss that is no failure of an outside call, named among
    // the closing line's arguments.
    void NoteAmiss(const char* what) noexcept {
        arguments_.Listed(what);
        amiss_ = true;
    }

    // For the notes of the layers below.
    void CountDriverRequest() noexcept { ++driverRequests_; }
    void CountStoreCall() noexcept { ++storeCalls_; }
    void CountReferenceCall() noexcept { ++referenceCalls_; }
    void CountTextFree() noexcept { ++textFrees_; }
    void CountDefaultUsed() noexcept { ++defaultsUsed_; }
    // Whether the setting asked for a line for every default used, too.
    bool Verbose() const noexcept { return output_.Verbose(); }
    void Enter(Step step) noexcept { step_ = step; }
    Subject& At() noexcept { return subject_; }
    // A line that begins with the export, the step and the subject, for
    // the failure to be described after it.
    DiagnosticsLine FailureLine() const noexcept;
    void Write(DiagnosticsLine& line) noexcept;

private:
    void Start() noexcept;
    void StartLine(DiagnosticsLine& line) const noexcept;
    void WriteClosingLine(const char* result, std::uint32_t hex, bool withHex) noexcept;

    const char* exportName_;
    bool on_ = false;
    bool quietUnlessAmiss_ = false;
    bool amiss_ = false;
    Step step_;
    DWORD thread_ = 0;
    std::size_t slot_ = 0;
    std::uint32_t driverRequests_ = 0;
    std::uint32_t storeCalls_ = 0;
    std::uint32_t referenceCalls_ = 0;
    std::uint32_t textFrees_ = 0;
    std::uint32_t defaultsUsed_ = 0;
    std::int64_t started_ = 0;
    DiagnosticsOutput output_;
    Arguments arguments_;
    Subject subject_;
};

namespace detail {
// The number of diagnosed operations running in the process.
extern std::atomic<std::uint32_t> liveOperations;
}  // namespace detail

// The one test that the layers below make when no call is diagnosed.
inline bool AnyOperationDiagnosed() noexcept {
    return detail::liveOperations.load(std::memory_order_relaxed) != 0;
}

// The calling thread's diagnosed operation, or null.
Operation* CurrentOperation() noexcept;

}  // namespace diagnostics
