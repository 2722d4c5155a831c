// Reading a decimal number out of a text, the one way the module reads
// numbers: a port's number text and the number in a port name.
#pragma once

#include "serialkiv/abi_types.h"

// White space, one optional sign, then digits up to the first other
// character; no digits give 0. A number beyond the signed 32-bit range stops
// at the range's end.
I32 ParseDecimal(const char* text);
