// What the layers below an export tell the diagnostics of the call that
// runs on their thread. With no call diagnosed, each note costs the test of
// one flag.
#pragma once

#include <cstdint>

#include "diagnostics/operation_diagnostics.h"
#include "serialkiv/abi_types.h"

namespace diagnostics {

// A store method as the lines name it, and the property or array it is
// about (0 for none).
struct StoreCallSite {
    const char* method;
    U32 property;
};

// A driver request as the lines name it.
struct DriverRequestSite {
    const char* request;     // "GetU32", ...
    const char* resource;    // the port addressed, null for none
    const char* attribute;   // null for none
    std::uint32_t size;      // the longest the attribute may be
    bool carriesValue;       // a set request: `value` is sent
    U32 value;
    bool refusalGivesDefault;  // a refused read leaves the attribute's default
};

namespace detail {
void NoteStoreCall(const StoreCallSite& site, HRESULT result) noexcept;
void NoteStoreCallNotMade(const StoreCallSite& site, HRESULT status) noexcept;
void NoteDriverRequest(const DriverRequestSite& site, std::int32_t result) noexcept;
void NoteFailure(const char* what, const std::uint32_t* number, HRESULT status) noexcept;
void NoteStep(Step step) noexcept;
void NoteSubject(const char* label, std::uint32_t number, const char* detail) noexcept;
}  // namespace detail

// A store call that was made; a failure gets its line. Hands the result on.
inline HRESULT StoreCallMade(const StoreCallSite& site, HRESULT result) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteStoreCall(site, result);
    return result;
}

// A store call that could not be made, and the status that ends the work.
inline void StoreCallNotMade(const StoreCallSite& site, HRESULT status) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteStoreCallNotMade(site, status);
}

// A driver request that was sent, with the entry's result (0: refused).
// The caller tests AnyOperationDiagnosed first, so that the site is only
// put together for a diagnosed call.
inline void DriverRequestSent(const DriverRequestSite& site, std::int32_t result) noexcept {
    detail::NoteDriverRequest(site, result);
}

// A failure that is neither a store call nor a driver request, with the
// status it gives; optionally a number that belongs to `what`.
inline void Failure(const char* what, HRESULT status) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteFailure(what, nullptr, status);
}
inline void Failure(const char* what, std::uint32_t number, HRESULT status) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteFailure(what, &number, status);
}

// The step that the call has reached.
inline void EnterStep(Step step) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteStep(step);
}

// What the call works on now: a port by its name, a board by its number
// and identity text, or an item by a word and number ("record 2").
inline void AtPort(const char* name) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteSubject(name, 0, nullptr);
}
inline void AtBoard(std::uint32_t number, const char* identity) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteSubject("board", number, identity);
}
inline void AtItem(const char* word, std::uint32_t number, const char* detail = nullptr) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteSubject(word, number, detail);
}

}  // namespace diagnostics
