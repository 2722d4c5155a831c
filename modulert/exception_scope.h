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

// For the life of the object, the calling thread's state is `globals`; the
// state it had before (that of an enclosing barrier, or none) comes back at
// the end. Leaves the thread's last error as it found it.
class ExceptionScope {
public:
    ExceptionScope() noexcept;
    ~ExceptionScope();
    ExceptionScope(const ExceptionScope&) = delete;
    ExceptionScope& operator=(const ExceptionScope&) = delete;

private:
    ExceptionGlobals globals_;
    void* enclosing_;
};

#else

struct ExceptionScope {};

#endif
