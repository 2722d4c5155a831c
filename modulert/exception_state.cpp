// Where the runtime finds the calling thread's exception state: one
// thread-local slot, taken when the module is loaded and given back when it
// is unloaded, whose value on each thread is the innermost entry point
// barrier's scope running there (exception_scope.h). Nothing is
// allocated per thread, so a thread that ends, or an unload, leaves nothing.
#include <windows.h>

#include "exception_scope.h"
#include "module_runtime.h"

namespace {

// The runtime's own size of the state (tests/release/runtime_layout_check.py).
constexpr unsigned kExceptionStateSize = 8;
static_assert(sizeof(ExceptionGlobals) == kExceptionStateSize);

DWORD stateSlot = TLS_OUT_OF_INDEXES;

// For a throw outside every barrier, which the module never makes: the
// state is then shared by all threads, as good as no state for one thread.
ExceptionGlobals outsideEveryBarrier;

// The slot's value; reading it clears the thread's last error, which the
// exports leave as the host set it.
ExceptionScope* CurrentScope() {
    const DWORD lastError = GetLastError();
    void* scope = TlsGetValue(stateSlot);
    SetLastError(lastError);
    return static_cast<ExceptionScope*>(scope);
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

ExceptionScope::ExceptionScope() noexcept : enclosing_(CurrentScope()), returnPoint_{} { TlsSetValue(stateSlot, this); }

ExceptionScope::~ExceptionScope() { TlsSetValue(stateSlot, enclosing_); }

ExceptionScope* ExceptionScope::Innermost() { return CurrentScope(); }

extern "C" ExceptionGlobals* __cxa_get_globals_fast() noexcept {
    ExceptionScope* scope = CurrentScope();
    return scope != nullptr ? &scope->globals() : &outsideEveryBarrier;
}

extern "C" ExceptionGlobals* __cxa_get_globals() noexcept { return __cxa_get_globals_fast(); }
