#include "serialkiv/serialkiv.h"

// The queries are not wired to the inventory yet: each refuses.
extern "C" HRESULT SK_STDCALL SerialKiv_PortFindBoard(std::uintptr_t, const char*, ObjectId*, ObjectId*) {
    return status::Fail;
}
extern "C" HRESULT SK_STDCALL SerialKiv_PortGetInfo(std::uintptr_t, const char*, U32*, U32, char*) {
    return status::Fail;
}
extern "C" std::uint8_t SK_STDCALL SerialKiv_IsSecondBoardGreater(IcwzObject*, IcwzObject*) { return 0; }
extern "C" std::uint8_t SK_STDCALL SerialKiv_IsSecondPortGreater(std::uintptr_t, const char*, const char*) { return 0; }
