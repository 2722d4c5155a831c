// What the layers below an export tell the diagnostics of the call that
// runs on their thread. With no call diagnosed, each note costs the test of
// one flag.
#pragma once

#include <cstdint>

#include "diagnostics/operation_diagnostics.h"
#include "serialkiv/abi_types.h"

namespace diagnostics {

// A store method as the lines name it, and the property or array it is
// about (0 for none), which the lines name with its identifier.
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
void NoteReferenceCall() noexcept;
void NoteTextFree() noexcept;
void NoteDriverRequest(const DriverRequestSite& site, std::int32_t result) noexcept;
void NoteDriverNotLoaded(const char* path) noexcept;
void NoteDriverEntryMissing(const char* path, const char* entry) noexcept;
void NoteFailure(const char* what, const std::uint32_t* number, HRESULT status) noexcept;
void NoteStep(Step step) noexcept;
void NoteSubject(const char* label, std::uint32_t number, const char* detail) noexcept;
void NoteStoreTextSubject(const char* label, std::uint32_t number, const WideChar* text) noexcept;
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

// An AddRef or Release of a store interface, and a text of the store's
// given back with cwzFree: counted apart from the store calls.
inline void ReferenceCallMade() noexcept {
    if (AnyOperationDiagnosed()) detail::NoteReferenceCall();
}
inline void TextFreed() noexcept {
    if (AnyOperationDiagnosed()) detail::NoteTextFree();
}

// What InterfaceRef tells of the references it takes and gives back.
struct ReferenceCallsCounted {
    static void Called() noexcept { ReferenceCallMade(); }
};

// The driver library at `path` that LoadLibraryA did not load, and one
// whose entry GetProcAddress did not find: called right after the failed
// call, so that its error is still the thread's last.
inline void DriverNotLoaded(const char* path) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteDriverNotLoaded(path);
}
inline void DriverEntryMissing(const char* path, const char* entry) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteDriverEntryMissing(path, entry);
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
// The same with a text that the store handed out ("board object" and its
// identity text, "record 2" and its port's name).
inline void AtItem(const char* word, std::uint32_t number, const WideChar* text) noexcept {
    if (AnyOperationDiagnosed()) detail::NoteStoreTextSubject(word, number, text);
}

}  // namespace diagnostics
