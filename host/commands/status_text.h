// Statuses as people and scripts read them.
#pragma once

#include <string>

#include "serialkiv/abi_types.h"

// "0x80004005".
std::string StatusHex(HRESULT status);
// "E_FAIL"; "unknown" for a value without a name (the module's own names).
std::string StatusName(HRESULT status);
// "0x80004005 E_FAIL".
std::string StatusText(HRESULT status);
