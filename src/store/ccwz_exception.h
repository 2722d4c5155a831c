// The exception of the checked store calls. It carries the failing call's
// status and nothing else; it is thrown by value and caught by reference.
#pragma once

#include "serialkiv/abi_types.h"

struct CcwzException {
    HRESULT status;  // always negative
};
