#include "serialkiv/serialkiv.h"

// The import is not wired to the driver yet.
extern "C" HRESULT SK_STDCALL SerialKiv_ImportAdvancedSettings(std::uintptr_t, const char*, std::uint8_t, U32, U32, U32) {
    return status::Fail;
}
