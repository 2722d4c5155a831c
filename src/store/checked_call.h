// The checked-call mechanism: a host method whose failure must end the
// current operation is called through these, which turn a negative status
// into a thrown CcwzException carrying that status. Every non-negative
// status, S_FALSE included, is success.
#pragma once

#include <utility>

#include "diagnostics/diagnostic_notes.h"
#include "store/ccwz_exception.h"
#include "store/host_text.h"
#include "serialkiv/interface_ref.h"

// The module's holder of a store interface: diagnostics count its AddRef
// and Release calls.
template <class T>
using HeldRef = InterfaceRef<T, diagnostics::ReferenceCallsCounted>;

inline HRESULT ThrowIfFailed(HRESULT result) {
    if (Failed(result)) throw CcwzException{result};
    return result;
}

namespace checked_call_detail {

// An empty holder has no method to call; calling through it would crash.
template <class T>
T* Callee(const diagnostics::StoreCallSite& site, const HeldRef<T>& target) {
    if (!target) {
        diagnostics::StoreCallNotMade(site, status::Pointer);
        throw CcwzException{status::Pointer};
    }
    return target.Get();
}

// Where a method writes its result. A holder is emptied and its slot passed,
// so that whatever the host leaves there, also on failure, is given back
// when the holder goes; a plain value is written in place.
template <class T>
T** OutSlot(HeldRef<T>& holder) {
    return holder.OutSlot();
}
inline WideChar** OutSlot(HostText& holder) { return holder.OutSlot(); }
template <class Value>
Value* OutSlot(Value& value) {
    return &value;
}

}  // namespace checked_call_detail

// Calls `method` of the held interface with `arguments`; the non-negative
// status. `site` names the call in diagnostics.
template <class T, class Method, class... Arguments>
HRESULT CallChecked(const diagnostics::StoreCallSite& site, const HeldRef<T>& target, Method method,
                    Arguments&&... arguments) {
    T* callee = checked_call_detail::Callee(site, target);
    return ThrowIfFailed(diagnostics::StoreCallMade(site, (callee->*method)(std::forward<Arguments>(arguments)...)));
}

// Calls a method whose last argument is its out slot and yields what the
// host wrote there: an InterfaceRef or HostText that owns it, or a plain
// value. On failure the holder gives back what the host left in it before
// the exception leaves.
template <class Result, class T, class Method, class... Arguments>
Result CallCheckedForResult(const diagnostics::StoreCallSite& site, const HeldRef<T>& target, Method method,
                            Arguments&&... arguments) {
    Result result{};
    CallChecked(site, target, method, std::forward<Arguments>(arguments)..., checked_call_detail::OutSlot(result));
    return result;
}
