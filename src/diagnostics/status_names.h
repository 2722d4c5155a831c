// The names of the statuses that the module gives or passes on.
#pragma once

#include "serialkiv/abi_types.h"

// "S_OK", "E_FAIL", ...; "unknown" for any status the module never gives.
const char* StatusName(HRESULT status) noexcept;
