// The serial driver library that the module loads: its entry hands every
// request to the simulated hardware, and it reports being mapped and
// unmapped so that tests can see each load and release. Built a second time
// without the entry, as a library that lacks it.
#include <cstdint>
#include <type_traits>

#include "serialkiv/serial_driver.h"
#include "simserial.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SimSerial_NoteDriverLoaded();
    if (reason == DLL_PROCESS_DETACH) SimSerial_NoteDriverUnloaded();
    return TRUE;
}
#define SERIAL_DRIVER_API
#else
__attribute__((constructor)) static void NoteLoaded() { SimSerial_NoteDriverLoaded(); }
__attribute__((destructor)) static void NoteUnloaded() { SimSerial_NoteDriverUnloaded(); }
#define SERIAL_DRIVER_API __attribute__((visibility("default")))
#endif

#if !defined(SIMSERIAL_WITHOUT_ENTRY)
extern "C" SERIAL_DRIVER_API std::int32_t SK_STDCALL VySerialExpertControlRequest(const char* resource, U32 code,
                                                                                  const void* in, U32 inSize,
                                                                                  void* out, U32 outSize,
                                                                                  U32* outLength) {
    return SimSerial_ControlRequest(resource, code, in, inSize, out, outSize, outLength);
}
static_assert(std::is_same_v<decltype(&VySerialExpertControlRequest), VySerialExpertControlRequestFn>,
              "the entry has the signature that the module calls");
#endif
