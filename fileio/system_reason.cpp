/*
 * Turns the thread's current error code into text, so it must be called before another system call
 * replaces that code.
 */
#include "system_reason.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace fileio {

std::string LastSystemReason() {
#if defined(_WIN32)
    const DWORD error = GetLastError();
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
    // A code without a system text is given by number, as in "error 1234".
    if (length == 0) return "error " + std::to_string(error);
    return std::string(text, length);
#else
    return std::strerror(errno);
#endif
}

}  // namespace fileio
