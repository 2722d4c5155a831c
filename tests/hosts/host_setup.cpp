// The set-ups, each of which the release tests run the fault sweeps in:
//   plain                   the module alone, as a host written in C has it;
//   unwinder-<model>-before libgcc_s_dw2-1.dll of a thread model of GCC
//                           loaded before the module;
//   unwinder-<model>-after  the same loaded after the module and before the
//                           first call, and unloaded after the last;
//   shared-runtime-host     a host of MinGW-w64 g++ with its shared runtime,
//                           throwing and catching its own exceptions on the
//                           calling thread and on a second one meanwhile;
//   exception-handlers      a host with its own unhandled-exception filter
//                           and a vectored handler, which must stay in place
//                           and never be called.
// The libraries are found in host-runtimes/ beside the program.
#include "hosts/host_setup.h"

#if defined(_WIN32)

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/module_fixture.h"

namespace {

std::string RuntimePath(const char* folder, const char* file) {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program, length);
    path.resize(path.find_last_of("\\/") + 1);
    return path + "host-runtimes\\" + folder + "\\" + file;
}

// A library of the host's, with its own dependencies from its folder.
HMODULE LoadHostLibrary(const char* folder, const char* file) {
    const std::string path = RuntimePath(folder, file);
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) {
        std::fprintf(stderr, "host set-up: cannot load %s (error %lu)\n", path.c_str(), GetLastError());
        std::exit(2);
    }
    return library;
}

int UnwinderBefore(const char* model, int (*run)()) {
    LoadHostLibrary(model, "libgcc_s_dw2-1.dll");
    ModuleUnderTest();
    return run();
}

int UnwinderAfter(const char* model, int (*run)()) {
    ModuleUnderTest();
    HMODULE unwinder = LoadHostLibrary(model, "libgcc_s_dw2-1.dll");
    const int status = run();
    FreeLibrary(unwinder);
    return status;
}

template <class Function>
Function HostExport(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}


int SharedRuntimeHost(int (*run)()) {
    HMODULE host = LoadHostLibrary("posix", "throwing_host.dll");
    const auto start = HostExport<void (*)()>(host, "ThrowingHost_StartThread");
    const auto stop = HostExport<long (*)(long*)>(host, "ThrowingHost_StopThread");
    const auto inside = HostExport<bool (*)(int (*)(), int*)>(host, "ThrowingHost_RunInsideCatch");
    ModuleUnderTest();
    start();
    int status = 1;
    const bool intact = inside(run, &status);
    long wrong = 0;
    const long thrown = stop(&wrong);
    std::printf("host set-up: the host's handled exception %s; its second thread threw %ld, %ld arrived wrong\n",
                intact ? "intact" : "DAMAGED", thrown, wrong);
    return intact && wrong == 0 && thrown > 0 ? status : 1;
}

LONG vectoredCalls = 0;
DWORD firstVectoredCode = 0;

LONG CALLBACK CountingVectoredHandler(EXCEPTION_POINTERS* exception) {
    if (InterlockedIncrement(&vectoredCalls) == 1) firstVectoredCode = exception->ExceptionRecord->ExceptionCode;
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI HostFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

int ExceptionHandlers(int (*run)()) {
    void* vectored = AddVectoredExceptionHandler(1, CountingVectoredHandler);
    SetUnhandledExceptionFilter(HostFilter);
    ModuleUnderTest();
    const int status = run();
    const bool filterKept = SetUnhandledExceptionFilter(HostFilter) == HostFilter;
    const bool vectoredKept = RemoveVectoredExceptionHandler(vectored) != 0;
    std::printf("host set-up: filter %s, vectored handler %s and called %ld times (first code 0x%08lx)\n",
                filterKept ? "kept" : "REPLACED", vectoredKept ? "kept" : "REMOVED", vectoredCalls,
                firstVectoredCode);
    return filterKept && vectoredKept && vectoredCalls == 0 ? status : 1;
}

struct HostSetup {
    const char* name;
    int (*run)(int (*tests)());
};

const HostSetup kHostSetups[] = {
    {"unwinder-win32-before", [](int (*tests)()) { return UnwinderBefore("win32", tests); }},
    {"unwinder-posix-before", [](int (*tests)()) { return UnwinderBefore("posix", tests); }},
    {"unwinder-win32-after", [](int (*tests)()) { return UnwinderAfter("win32", tests); }},
    {"unwinder-posix-after", [](int (*tests)()) { return UnwinderAfter("posix", tests); }},
    {"shared-runtime-host", SharedRuntimeHost},
    {"exception-handlers", ExceptionHandlers},
};

}  // namespace

int RunInHostSetup(int (*run)()) {
    const char* name = std::getenv("SK_HOST_SETUP");
    if (name == nullptr || std::strcmp(name, "plain") == 0) return run();
    std::printf("host set-up: %s\n", name);
    for (const HostSetup& setup : kHostSetups)
        if (std::strcmp(setup.name, name) == 0) return setup.run(run);
    std::fprintf(stderr, "host set-up: unknown set-up %s\n", name);
    return 2;
}

#else

int RunInHostSetup(int (*run)()) { return run(); }

#endif
