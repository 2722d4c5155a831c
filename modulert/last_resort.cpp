// Where the linked runtime would end the process: its terminate handler
// (runtime_substitutes.cpp points it here), and every call of `abort` in
// the runtime (the unwinder's checks of its own tables, terminate itself).
// A plug-in has no business ending its host: the innermost entry point's
// barrier resumes instead and answers E_FAIL. Whatever the frames between
// held (references, a loaded driver library, the exception in flight) is
// not given back; docs/threading.md says when this can happen at all.
//
// No header that declares the C runtime's `abort` is included: this is the
// module's own definition of it, and the runtime's import is never linked.
#include "exception_scope.h"

extern "C" [[noreturn]] void abort() {
    if (ExceptionScope* scope = ExceptionScope::Innermost()) __builtin_longjmp(scope->returnPoint(), 1);
    // No module code runs outside a barrier but start-up and DllMain, which
    // throw nothing; the processor's own fault is the only way left.
    __builtin_trap();
}
