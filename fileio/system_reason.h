// The system's own words for why a file call failed.
#pragma once

#include <string>

namespace fileio {

// The reason for the last failed call of this thread: errno natively,
// GetLastError under Windows.
std::string LastSystemReason();

}  // namespace fileio
