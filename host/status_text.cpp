/*
 * Writes a status as eight hexadecimal digits, as its symbolic name from a fixed table, or as both
 * with a space between, such as "0x00000000 S_OK". A status that the table lacks is called
 * "unknown status", so the digits still identify it.
 */
#include "status_text.h"

#include <cstdio>

#include "memory_store.h"

namespace {

struct NamedStatus {
    HRESULT status;
    const char* name;
};

constexpr NamedStatus kNamedStatuses[] = {
    {status::Ok, "S_OK"},
    {status::False, "S_FALSE"},
    {status::NoInterface, "E_NOINTERFACE"},
    {status::Pointer, "E_POINTER"},
    {status::Fail, "E_FAIL"},
    {status::OutOfMemory, "E_OUTOFMEMORY"},
    {status::InvalidArg, "E_INVALIDARG"},
    {memstore::kNotFound, "HRESULT_FROM_WIN32(ERROR_NOT_FOUND)"},
};

}  // namespace

std::string StatusHex(HRESULT status) {
    // Room for "0x", eight digits and the closing zero.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

std::string StatusName(HRESULT status) {
    for (const NamedStatus& named : kNamedStatuses)
        if (named.status == status) return named.name;
    return "unknown status";
}

std::string StatusText(HRESULT status) { return StatusHex(status) + " " + StatusName(status); }
