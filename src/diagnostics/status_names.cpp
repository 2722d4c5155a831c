/*
 * Maps a status to its name by exact value; the text is a string literal, so the caller may keep
 * the pointer and must not free it.
 */
#include "diagnostics/status_names.h"

const char* StatusName(HRESULT status) noexcept {
    switch (status) {
    case status::Ok: return "S_OK";
    case status::False: return "S_FALSE";
    case status::NoInterface: return "E_NOINTERFACE";
    case status::Pointer: return "E_POINTER";
    case status::Fail: return "E_FAIL";
    case status::OutOfMemory: return "E_OUTOFMEMORY";
    case status::InvalidArg: return "E_INVALIDARG";
    default: return "unknown";
    }
}
