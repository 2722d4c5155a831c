// The serial driver library that the module loads: its entry hands every
// request to the simulated hardware, and it reports being mapped and
// unmapped so that tests can see each load and release. It names the rack
// file beside itself, so that it answers for that rack in any program that
// loads it. Built a second time without the entry, as a library that lacks
// it.
#include <cstdarg>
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
//
// A driver that could only refuse every request refuses to load instead,
// so that the program's loader reports the failure; why goes to the
// debugger, once in the process.
namespace {

struct Simulator {
    decltype(&SimSerial_ControlRequest) request = nullptr;
    decltype(&SimSerial_NoteDriverUnloaded) noteUnloaded = nullptr;
};

constexpr char kHardwareLibrary[] = "simserial.dll";

HMODULE thisLibrary = nullptr;
Simulator simulator;
bool startedUp = false;     // the start-up accepted the load
bool bindingTried = false;  // the first request tried to bind simserial.dll

template <typename Function>
Function Resolve(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void ThisLibraryPath(char (&path)[kPathSize]) {
    const DWORD length = GetModuleFileNameA(thisLibrary, path, kPathSize);
    if (length == 0 || length >= kPathSize) path[0] = '\0';
}

void FileBesideThisLibrary(const char* name, char (&path)[kPathSize]) {
    char library[kPathSize];
    ThisLibraryPath(library);
    FileBeside(library, name, path);
}

// One line to the debugger, once in the process for each kind of failure:
// this library's path, then the reason. The process's atom table keeps what
// was told across loads of this library.
__attribute__((format(printf, 2, 3))) void TellDebuggerOnce(const char* kind, const char* format, ...) {
    char told[kPathSize];
    std::snprintf(told, sizeof told, "simulated serial driver told: %s", kind);
    if (FindAtomA(told) != 0) return;
    AddAtomA(told);
    char reason[kPathSize];
    va_list values;
    va_start(values, format);
    std::vsnprintf(reason, sizeof reason, format, values);
    va_end(values);
    char library[kPathSize];
    ThisLibraryPath(library);
    char line[2 * kPathSize];
    std::snprintf(line, sizeof line, "simulated serial driver %s: %s\n", library, reason);
    OutputDebugStringA(line);
}

bool IsFile(const char* path) {
    const DWORD attributes = path[0] != '\0' ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Whether the first request will find simserial.dll, beside this library or
// where the loader looks for a library named alone, and the rack file that
// it then answers for: without simserial.dll in the process, no program has
// handed it a rack. Only the file system is asked: nothing may be loaded
// while the loader runs this library's start-up.
bool ReadyToBind() {
    char beside[kPathSize];
    FileBesideThisLibrary(kHardwareLibrary, beside);
    char found[kPathSize];
    const DWORD length = SearchPathA(nullptr, kHardwareLibrary, nullptr, kPathSize, found, nullptr);
    if (!IsFile(beside) && (length == 0 || length >= kPathSize)) {
        TellDebuggerOnce("no hardware",
                         "not loaded: the simulated serial hardware simserial.dll is neither beside it nor where "
                         "the loader looks, so it could answer no request");
        return false;
    }
    char rackFile[kPathSize];
    FileBesideThisLibrary(SIMSERIAL_INSTALLED_RACK_FILE, rackFile);
    if (!IsFile(rackFile)) {
        TellDebuggerOnce("no rack",
                         "not loaded: no rack to answer for, %s is missing (serialkiv-host install-driver "
                         "RACK.json puts one there)",
                         rackFile[0] != '\0' ? rackFile : SIMSERIAL_INSTALLED_RACK_FILE);
        return false;
    }
    return true;
}

// Takes simserial's functions, notes this load and names the rack file;
// false when the library lacks one of them.
bool Bind(HMODULE library) {
    const auto request = Resolve<decltype(&SimSerial_ControlRequest)>(library, "SimSerial_ControlRequest");
    const auto noteLoaded = Resolve<decltype(&SimSerial_NoteDriverLoaded)>(library, "SimSerial_NoteDriverLoaded");
    const auto noteUnloaded = Resolve<decltype(&SimSerial_NoteDriverUnloaded)>(library, "SimSerial_NoteDriverUnloaded");
    const auto useRackFile = Resolve<decltype(&SimSerial_UseInstalledRackFile)>(library, "SimSerial_UseInstalledRackFile");
    if (request == nullptr || noteLoaded == nullptr || noteUnloaded == nullptr || useRackFile == nullptr) return false;
    noteLoaded();
    char rackFile[kPathSize];
    FileBesideThisLibrary(SIMSERIAL_INSTALLED_RACK_FILE, rackFile);
    useRackFile(rackFile);
    simulator.noteUnloaded = noteUnloaded;
    simulator.request = request;
    return true;
}

// Loads simserial.dll, beside this library first, and binds it.
void LoadAndBind() {
    char beside[kPathSize];
    FileBesideThisLibrary(kHardwareLibrary, beside);
    HMODULE library = beside[0] != '\0' ? LoadLibraryA(beside) : nullptr;
    if (library == nullptr) library = LoadLibraryA(kHardwareLibrary);
    if (library == nullptr) {
        TellDebuggerOnce("hardware not loaded",
                         "simserial.dll cannot be loaded, system error %lu: every request is refused",
                         static_cast<unsigned long>(GetLastError()));
    } else if (!Bind(library)) {
        TellDebuggerOnce("hardware not bound",
                         "simserial.dll lacks the functions of the simulated serial hardware: every request is "
                         "refused");
    }
}

// Bound once per load of this library.
CRITICAL_SECTION binding;

const Simulator& BoundSimulator() {
    EnterCriticalSection(&binding);
    if (simulator.request == nullptr && !bindingTried) {
        bindingTried = true;
        LoadAndBind();
    }
    LeaveCriticalSection(&binding);
    return simulator;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        thisLibrary = instance;
        if (HMODULE library = GetModuleHandleA(kHardwareLibrary); library != nullptr) {
            if (!Bind(library)) {
                TellDebuggerOnce("hardware in the program not bound",
                                 "not loaded: the program's simserial.dll lacks the functions of the simulated serial "
                                 "hardware");
                return FALSE;
            }
        } else if (!ReadyToBind()) {
            return FALSE;
        }
        InitializeCriticalSection(&binding);
        startedUp = true;
    }
    // Also sent after a start-up that refused the load.
    if (reason == DLL_PROCESS_DETACH && startedUp) {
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
