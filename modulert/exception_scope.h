// The per-thread state of the C++ runtime's exception handling (the
// exceptions being handled, the count of those thrown and not yet caught),
// kept by each entry point's barrier on its own stack for the time of the
// call, instead of in thread-local storage that the runtime would allocate
// for every thread that ever throws and never give back.
//
// Only the shipped module has the runtime of its own that reads it
// (SK_OWN_EXCEPTION_RUNTIME); elsewhere the scope is empty and the
// toolchain's runtime keeps the state.
#pragma once

#if defined(SK_OWN_EXCEPTION_RUNTIME)

// The layout the runtime reads and writes through __cxa_get_globals.
struct ExceptionGlobals {
    void* caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
};

// For the life of the object, the calling thread's state is its own; the
// state it had before (that of an enclosing barrier, or none) comes back at
// the end. Leaves the thread's last error as it found it.
class ExceptionScope {
public:
    ExceptionScope() noexcept;
    ~ExceptionScope();
    ExceptionScope(const ExceptionScope&) = delete;
    ExceptionScope& operator=(const ExceptionScope&) = delete;

    // The calling thread's innermost scope, or null outside every barrier.
    static ExceptionScope* Innermost();

    ExceptionGlobals& globals() { return globals_; }
    // Where the barrier resumes, with a failure, when the runtime would end
    // the process (modulert/last_resort.cpp); set by SK_RETURNED_TO_BARRIER.
    void** returnPoint() { return returnPoint_; }

private:
    ExceptionGlobals globals_;
    ExceptionScope* enclosing_;
    void* returnPoint_[5];  // the size the compiler's built-in setjmp asks for
};

// True when the runtime came back to `scope`'s barrier instead of ending
// the process; the built-in form, because it must run in the barrier's own
// frame, saves only what the compiler needs and calls no library.
#define SK_RETURNED_TO_BARRIER(scope) (__builtin_setjmp((scope).returnPoint()) != 0)

#else

struct ExceptionScope {};

#define SK_RETURNED_TO_BARRIER(scope) false

#endif
