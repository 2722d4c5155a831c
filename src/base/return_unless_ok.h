// A step of an operation that answers a status: anything but S_OK (S_FALSE
// included) ends the operation with that status, passed on unchanged.
#pragma once

#include "serialkiv/abi_types.h"

#define SK_RETURN_UNLESS_OK(step)                                        \
    do {                                                                 \
        if (const HRESULT sk_step_status = (step); sk_step_status != status::Ok) \
            return sk_step_status;                                       \
    } while (false)
