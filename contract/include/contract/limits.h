// The sizes the module's inventory is built to, which the tools that
// predict or read back what it keeps must use alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "serialkiv/serial_driver.h"

// Boards are numbered 1 to kMostBoards; a further distinct UniqueId gets
// no board and fails the detection.
inline constexpr unsigned kMostBoards = 255;
// The entries of a table indexed by board number: entry 0 is never used.
inline constexpr unsigned kBoardTableEntries = kMostBoards + 1;

// A port's name as the driver's requests carry it: at most 7 characters
// (the module's own reach "COM256"). A longer name from a host is refused
// rather than cut, since cut it could address another port.
inline constexpr std::size_t kMaxPortNameLength = 7;
inline constexpr std::size_t kPortNameSize = kMaxPortNameLength + 1;

// Every text the module keeps, a driver's answer or one it composes, lives
// in a field of SK_SERIAL_TEXT_SIZE bytes: at most this many and a
// terminator.
inline constexpr std::size_t kMaxKeptTextLength = SK_SERIAL_TEXT_SIZE - 1;

// What the module keeps of a driver's text answer: up to its terminator,
// and of that at most kMaxKeptTextLength bytes.
constexpr std::string_view KeptText(std::string_view answer) {
    return answer.substr(0, std::min(answer.find('\0'), kMaxKeptTextLength));
}
