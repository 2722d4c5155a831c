// Where the runtime finds the calling thread's exception state: one
// thread-local slot, taken when the module is loaded and given back when it
// is unloaded, whose value on each thread is the state of the innermost
// entry point barrier running there (exception_scope.h). Nothing is
// allocated per thread, so a thread that ends, or an unload, leaves nothing.
#include <windows.h>

#include "exception_scope.h"
#include "module_runtime.h"

namespace {

DWORD stateSlot = TLS_OUT_OF_INDEXES;

// For a throw outside every barrier, which the module never makes: the
// state is then shared by all threads, as good as no state for one thread.
ExceptionGlobals outsideEveryBarrier;

// The slot's value; reading it clears the thread's last error, which the
// exports leave as the host set it.
void* CurrentScopeState() {
    const DWORD lastError = GetLastError();
    void* state = TlsGetValue(stateSlot);
    SetLastError(lastError);
    return state;
}

}  // namespace

bool PrepareExceptionState() {
    stateSlot = TlsAlloc();
    return stateSlot != TLS_OUT_OF_INDEXES;
}

void ReleaseExceptionState() {
    if (stateSlot != TLS_OUT_OF_INDEXES) TlsFree(stateSlot);
    stateSlot = TLS_OUT_OF_INDEXES;
}

ExceptionScope::ExceptionScope() noexcept : enclosing_(CurrentScopeState()) { TlsSetValue(stateSlot, &globals_); }

ExceptionScope::~ExceptionScope() { TlsSetValue(stateSlot, enclosing_); }

extern "C" ExceptionGlobals* __cxa_get_globals_fast() noexcept {
    auto* state = static_cast<ExceptionGlobals*>(CurrentScopeState());
    return state != nullptr ? state : &outsideEveryBarrier;
}

extern "C" ExceptionGlobals* __cxa_get_globals() noexcept { return __cxa_get_globals_fast(); }
