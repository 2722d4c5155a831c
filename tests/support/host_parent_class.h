// The class of the object under which the host has boards hung.
#pragma once

#include "serialkiv/identifiers.h"

// Any class other than the module's own.
inline constexpr ObjectId kHostParentClass = {0x0D15EA5E, 0x0001, 0x0002, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
