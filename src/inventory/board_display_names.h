// The boards' names for the host's user interface.
#pragma once

#include "serialkiv/abi_types.h"

// Composes DisplayName of boards 1 to Count from KIV_Name and the chassis
// and slot, or else the serial number. Always 0.
HRESULT BuildBoardDisplayNames();
