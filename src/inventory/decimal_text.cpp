/*
 * Gathers digits in 64 bits and clamps after each one, so that no length of text overflows.
 */
#include "decimal_text.h"

#include <cstdint>
#include <limits>

I32 ParseDecimal(const char* text) {
    const char* c = text;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r')) ++c;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') ++c;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<I32>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        magnitude = magnitude * 10 + (*c - '0');
        if (magnitude > kLimit) magnitude = kLimit;
    }
    if (negative) return static_cast<I32>(-magnitude);
    // 2147483648 fits only when negated; without a minus sign it comes down to 2147483647.
    return static_cast<I32>(magnitude == kLimit ? kLimit - 1 : magnitude);
}
