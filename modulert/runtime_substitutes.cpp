// Two parts of the C++ runtime that the shipped module cannot use, defined
// here under the runtime's own link names: the linker then takes these and
// leaves the runtime's archive members, and all they bring, out. A runtime
// member that is still needed for another of its names would give a
// duplicate definition, so the link itself tells when this stops holding.
#include <cstdlib>
#include <new>

// The default terminate handler names the exception's type on standard
// error, which a host process does not show, and brings the demangler. No
// exception leaves an entry point, so this runs only on a broken invariant;
// the module's own `abort` (last_resort.cpp) then answers E_FAIL from the
// innermost entry point.
extern "C" [[noreturn]] void _ZN9__gnu_cxx27__verbose_terminate_handlerEv() {
    std::abort();
}

// A list that would outgrow the largest length fails as an array too long
// to allocate does: both are a failure to get memory, and the entry points'
// barriers give them the same status. The runtime's own length error would
// bring its text-carrying exception classes and both string types (80 KB).
extern "C" [[noreturn]] void _ZSt20__throw_length_errorPKc(const char*) {
    throw std::bad_array_new_length();
}
