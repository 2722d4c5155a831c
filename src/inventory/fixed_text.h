// Composing a text into a fixed-size field of the inventory.
#pragma once

#include <cstddef>

// Writes the formatted text into `field` of `size` bytes, cut to size - 1
// characters and always terminated: never past the field.
[[gnu::format(printf, 3, 4)]] void FormatFixedText(char* field, std::size_t size, const char* format, ...);
