/* The names of the statuses that the module gives or passes on, and of the
   system errors that loading the driver library can end with, with the one
   way statuses and identifiers are written in hex: "0x" and eight
   upper-case digits. The module's diagnostics, the host tool, the store
   files and the benchmarks all take them from here, so that one status
   reads the same wherever it is shown. Plain C, for C99 and C++17 alike;
   nothing here allocates or formats through the C library. */
#ifndef SERIALKIV_STATUS_NAMES_H
#define SERIALKIV_STATUS_NAMES_H

#include <stdint.h>

/* "S_OK", "E_FAIL", ...; "unknown" for a status without a name here. The
   store answers a lookup of an object that is not there with
   HRESULT_FROM_WIN32(ERROR_NOT_FOUND). */
static inline const char* SerialKivStatusName(int32_t status) {
    switch ((uint32_t)status) {
    case 0x00000000u: return "S_OK";
    case 0x00000001u: return "S_FALSE";
    case 0x80004002u: return "E_NOINTERFACE";
    case 0x80004003u: return "E_POINTER";
    case 0x80004005u: return "E_FAIL";
    case 0x8007000Eu: return "E_OUTOFMEMORY";
    case 0x80070057u: return "E_INVALIDARG";
    case 0x80070490u: return "HRESULT_FROM_WIN32(ERROR_NOT_FOUND)";
    default: return "unknown";
    }
}

/* The system errors (GetLastError) that loading a library or finding its
   entry ends with; "unknown" for any other. */
static inline const char* SerialKivSystemErrorName(uint32_t error) {
    switch (error) {
    case 2u: return "ERROR_FILE_NOT_FOUND";
    case 3u: return "ERROR_PATH_NOT_FOUND";
    case 5u: return "ERROR_ACCESS_DENIED";
    case 8u: return "ERROR_NOT_ENOUGH_MEMORY";
    case 126u: return "ERROR_MOD_NOT_FOUND";
    case 127u: return "ERROR_PROC_NOT_FOUND";
    case 193u: return "ERROR_BAD_EXE_FORMAT";
    case 1114u: return "ERROR_DLL_INIT_FAILED";
    default: return "unknown";
    }
}

/* "0x" and eight upper-case digits, and the terminator. */
#define SERIALKIV_HEX_TEXT_SIZE 11

/* Writes `value` as "0x58C0004A" into `text`, which it returns. */
static inline char* SerialKivHexText(uint32_t value, char text[SERIALKIV_HEX_TEXT_SIZE]) {
    static const char kDigits[] = "0123456789ABCDEF";
    int i;
    text[0] = '0';
    text[1] = 'x';
    for (i = 0; i < 8; ++i) text[2 + i] = kDigits[(value >> (28 - 4 * i)) & 0xFu];
    text[10] = '\0';
    return text;
}

#endif
