/* The shared names of statuses as a C99 program sees them: this file is
   built as strict C99, so that the header stays plain C. */
#include "status_names_c99.h"

#include "serialkiv/status_names.h"

const char* StatusNameSeenFromC(int32_t status) { return SerialKivStatusName(status); }

const char* SystemErrorNameSeenFromC(uint32_t error) { return SerialKivSystemErrorName(error); }

const char* HexSeenFromC(uint32_t value, char* text) { return SerialKivHexText(value, text); }
