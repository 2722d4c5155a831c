// The serial driver library that the module loads: its entry hands every
// request to the simulated hardware, and it reports being mapped and
// unmapped so that tests can see each load and release. It names the rack
// file beside itself, so that it answers for that rack in any program that
// loads it. Built a second time without the entry, as a library that lacks
// it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "serialkiv/serial_driver.h"
#include "simserial.h"

namespace {

// Plain buffers only: this library is loaded and released thousands of
// times in one test program, and under Windows each load of a C++ runtime
// part linked into it would cost the process a thread slot for good.
constexpr std::size_t kPathSize = 1024;

// `name` in the folder of the library at `libraryPath`; empty when it does
// not fit.
void FileBeside(const char* libraryPath, const char* name, char (&path)[kPathSize]) {
    const char* slash = std::strrchr(libraryPath, '/');
    const char* backslash = std::strrchr(libraryPath, '\\');
    const char* folderEnd = slash > backslash ? slash : backslash;
    const int folderLength = folderEnd == nullptr ? 0 : static_cast<int>(folderEnd - libraryPath + 1);
    const int written = std::snprintf(path, kPathSize, "%.*s%s", folderLength, libraryPath, name);
    if (written < 0 || static_cast<std::size_t>(written) >= kPathSize) path[0] = '\0';
}

}  // namespace

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// A program that loads the driver from its fixed path has simserial.dll
// already (the tests and the reference host do), or finds it beside the
// driver: Windows looks for a library's imports beside the program, not
// beside the library, so it is bound by hand on the first request. A
// simserial.dll loaded that way stays to the end of the process, which
// keeps the hardware's state across loads of the driver, as a real
// driver's is.
namespace {

struct Simulator {
    decltype(&SimSerial_ControlRequest) request = nullptr;
    decltype(&SimSerial_NoteDriverUnloaded) noteUnloaded = nullptr;
};

HMODULE thisLibrary = nullptr;
Simulator simulator;

template <typename Function>
Function Resolve(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void FileBesideThisLibrary(const char* name, char (&path)[kPathSize]) {
    char library[kPathSize] = {};
    const DWORD length = GetModuleFileNameA(thisLibrary, library, kPathSize);
    if (length == 0 || length >= kPathSize) library[0] = '\0';
    FileBeside(library, name, path);
}

// Takes simserial's functions, notes this load and names the rack file.
void Bind(HMODULE library) {
    const auto request = Resolve<decltype(&SimSerial_ControlRequest)>(library, "SimSerial_ControlRequest");
    const auto noteLoaded = Resolve<decltype(&SimSerial_NoteDriverLoaded)>(library, "SimSerial_NoteDriverLoaded");
    const auto noteUnloaded = Resolve<decltype(&SimSerial_NoteDriverUnloaded)>(library, "SimSerial_NoteDriverUnloaded");
    const auto useRackFile = Resolve<decltype(&SimSerial_UseInstalledRackFile)>(library, "SimSerial_UseInstalledRackFile");
    if (request == nullptr || noteLoaded == nullptr || noteUnloaded == nullptr || useRackFile == nullptr) return;
    noteLoaded();
    char rackFile[kPathSize];
    FileBesideThisLibrary(SIMSERIAL_INSTALLED_RACK_FILE, rackFile);
    useRackFile(rackFile);
    simulator.noteUnloaded = noteUnloaded;
    simulator.request = request;
}

// Bound once per load of this library.
CRITICAL_SECTION binding;

const Simulator& BoundSimulator() {
    EnterCriticalSection(&binding);
    if (simulator.request == nullptr) {
        char beside[kPathSize];
        FileBesideThisLibrary("simserial.dll", beside);
        HMODULE library = beside[0] != '\0' ? LoadLibraryA(beside) : nullptr;
        if (library == nullptr) library = LoadLibraryA("simserial.dll");
        if (library != nullptr) Bind(library);
    }
    LeaveCriticalSection(&binding);
    return simulator;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        thisLibrary = instance;
        InitializeCriticalSection(&binding);
        // Only a library that is there already: nothing is loaded here.
        if (HMODULE library = GetModuleHandleA("simserial.dll"); library != nullptr) Bind(library);
    }
    if (reason == DLL_PROCESS_DETACH) {
        if (simulator.noteUnloaded != nullptr) simulator.noteUnloaded();
        DeleteCriticalSection(&binding);
    }
    return TRUE;
}

[[maybe_unused]] static std::int32_t ForwardRequest(const char* resource, U32 code, const void* in, U32 inSize, void* out,
                                   U32 outSize, U32* outLength) {
    const Simulator& bound = BoundSimulator();
    return bound.request != nullptr ? bound.request(resource, code, in, inSize, out, outSize, outLength) : 0;
}
#define SERIAL_DRIVER_API
#else
#include <dlfcn.h>

__attribute__((constructor)) static void NoteLoaded() {
    SimSerial_NoteDriverLoaded();
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&NoteLoaded), &self) == 0 || self.dli_fname == nullptr) return;
    char rackFile[kPathSize];
    FileBeside(self.dli_fname, SIMSERIAL_INSTALLED_RACK_FILE, rackFile);
    SimSerial_UseInstalledRackFile(rackFile);
}
__attribute__((destructor)) static void NoteUnloaded() { SimSerial_NoteDriverUnloaded(); }

[[maybe_unused]] static std::int32_t ForwardRequest(const char* resource, U32 code, const void* in, U32 inSize, void* out,
                                   U32 outSize, U32* outLength) {
    return SimSerial_ControlRequest(resource, code, in, inSize, out, outSize, outLength);
}
#define SERIAL_DRIVER_API __attribute__((visibility("default")))
#endif

#if !defined(SIMSERIAL_WITHOUT_ENTRY)
extern "C" SERIAL_DRIVER_API std::int32_t SK_STDCALL VySerialExpertControlRequest(const char* resource, U32 code,
                                                                                  const void* in, U32 inSize,
                                                                                  void* out, U32 outSize,
                                                                                  U32* outLength) {
    return ForwardRequest(resource, code, in, inSize, out, outSize, outLength);
}
static_assert(std::is_same_v<decltype(&VySerialExpertControlRequest), VySerialExpertControlRequestFn>,
              "the entry has the signature that the module calls");
#endif
