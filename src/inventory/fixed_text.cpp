#include "fixed_text.h"

#include <cstdarg>
#include <cstdio>

void FormatFixedText(char* field, std::size_t size, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(field, size, format, arguments);
    va_end(arguments);
}
