/* The module's exports: the framework's plug-in protocol and the serial
   family's own functions. Each export's function type is named with a `_t`
   suffix too, so that a host that binds the module at run time (LoadLibrary
   and GetProcAddress) declares its pointers as `SerialKiv_DetectBoards_t*`. */
#pragma once

#include "serialkiv/abi_types.h"
#include "serialkiv/host_interfaces.h"

#if defined(_WIN32)
#define SERIALKIV_API
#else
#define SERIALKIV_API __attribute__((visibility("default")))
#endif

/* The environment variable that the module reads for its diagnostics
   lines (docs/diagnostics.md): unset, it writes none. */
#define SERIALKIV_DIAGNOSTICS_SETTING "SERIALKIV_DIAGNOSTICS"

/* One entry of the change records that the host hands to the expert. */
typedef struct ChangeRecord {
    IcwzObject* object;
    U32 propertyCount;
    const U32* properties;
} ChangeRecord;
#if defined(__i386__) || defined(_M_IX86)
SK_STATIC_ASSERT(sizeof(ChangeRecord) == 12, "a change record is 12 bytes");
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef HRESULT SK_STDCALL cwzGetResourceExpertsAsComponents_t(void** descriptor, U32* count);
typedef HRESULT SK_STDCALL cwzCreateResourceExpert_t(ObjectId classId, void** expert);
typedef HRESULT SK_STDCALL SerialKiv_DetectBoards_t(IcwzStorage* storage, IcwzObject* parent, uint8_t* boardsChanged);
typedef HRESULT SK_STDCALL SerialKiv_PortFindBoard_t(uintptr_t unused, const char* port, ObjectId* boardId,
                                                     ObjectId* boardClass);
typedef HRESULT SK_STDCALL SerialKiv_PortGetInfo_t(uintptr_t unused, const char* port, U32* maxBaudRate,
                                                   U32 labelSize, char* label);
typedef uint8_t SK_STDCALL SerialKiv_IsSecondBoardGreater_t(IcwzObject* a, IcwzObject* b);
typedef uint8_t SK_STDCALL SerialKiv_IsSecondPortGreater_t(uintptr_t unused, const char* a, const char* b);
typedef HRESULT SK_STDCALL SerialKiv_ImportAdvancedSettings_t(uintptr_t unused, const char* port, uint8_t forceFifo,
                                                              U32 txIndex, U32 rxIndex, U32 modeIndex);

SERIALKIV_API cwzGetResourceExpertsAsComponents_t cwzGetResourceExpertsAsComponents;
SERIALKIV_API cwzCreateResourceExpert_t cwzCreateResourceExpert;
SERIALKIV_API SerialKiv_DetectBoards_t SerialKiv_DetectBoards;
SERIALKIV_API SerialKiv_PortFindBoard_t SerialKiv_PortFindBoard;
SERIALKIV_API SerialKiv_PortGetInfo_t SerialKiv_PortGetInfo;
SERIALKIV_API SerialKiv_IsSecondBoardGreater_t SerialKiv_IsSecondBoardGreater;
SERIALKIV_API SerialKiv_IsSecondPortGreater_t SerialKiv_IsSecondPortGreater;
SERIALKIV_API SerialKiv_ImportAdvancedSettings_t SerialKiv_ImportAdvancedSettings;

#if !defined(_WIN32)
/* Builds without Win32 resources hand out the component text through this
   function instead: the same bytes, not NUL-terminated. */
SERIALKIV_API HRESULT SK_STDCALL SerialKiv_GetComponentInfo(const char** text, U32* size);
#endif

#ifdef __cplusplus
}
#endif

/* The component descriptor that cwzGetResourceExpertsAsComponents hands out. */
#define SK_COMPONENT_DESCRIPTOR_SIZE 72
SK_CONSTANT(U32, kComponentDescriptorSize) = SK_COMPONENT_DESCRIPTOR_SIZE;
