// The module's exports: the framework's plug-in protocol and the serial
// family's own functions.
#pragma once

#include <cstdint>

#include "serialkiv/abi_types.h"
#include "serialkiv/host_interfaces.h"

#if defined(_WIN32)
#define SERIALKIV_API
#else
#define SERIALKIV_API __attribute__((visibility("default")))
#endif

// One entry of the change records that the host hands to the expert.
struct ChangeRecord {
    IcwzObject* object;
    U32 propertyCount;
    const U32* properties;
};
#if defined(__i386__)
static_assert(sizeof(ChangeRecord) == 12, "a change record is 12 bytes");
#endif

extern "C" {
SERIALKIV_API HRESULT SK_STDCALL cwzGetResourceExpertsAsComponents(void** descriptor, U32* count);
SERIALKIV_API HRESULT SK_STDCALL cwzCreateResourceExpert(ObjectId classId, void** expert);
SERIALKIV_API HRESULT SK_STDCALL SerialKiv_DetectBoards(IcwzStorage* storage, IcwzObject* parent,
                                                        std::uint8_t* boardsChanged);
SERIALKIV_API HRESULT SK_STDCALL SerialKiv_PortFindBoard(std::uintptr_t unused, const char* port, ObjectId* boardId,
                                                         ObjectId* boardClass);
SERIALKIV_API HRESULT SK_STDCALL SerialKiv_PortGetInfo(std::uintptr_t unused, const char* port, U32* maxBaudRate,
                                                       U32 labelSize, char* label);
SERIALKIV_API std::uint8_t SK_STDCALL SerialKiv_IsSecondBoardGreater(IcwzObject* a, IcwzObject* b);
SERIALKIV_API std::uint8_t SK_STDCALL SerialKiv_IsSecondPortGreater(std::uintptr_t unused, const char* a,
                                                                    const char* b);
SERIALKIV_API HRESULT SK_STDCALL SerialKiv_ImportAdvancedSettings(std::uintptr_t unused, const char* port,
                                                                  std::uint8_t forceFifo, U32 txIndex, U32 rxIndex,
                                                                  U32 modeIndex);
#if !defined(_WIN32)
// Builds without Win32 resources hand out the component text through this
// function instead: the same bytes, not NUL-terminated.
SERIALKIV_API HRESULT SK_STDCALL SerialKiv_GetComponentInfo(const char** text, U32* size);
#endif
}

// The component descriptor that cwzGetResourceExpertsAsComponents hands out.
inline constexpr U32 kComponentDescriptorSize = 72;
