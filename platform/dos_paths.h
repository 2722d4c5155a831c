// Where a drive-letter path lives on a system without drives.
#pragma once

#include <string>

namespace platform {

inline constexpr const char kPrefixSetting[] = "SERIALKIV_PREFIX";

// The directory that stands for the drives: the setting's value, or
// ~/.serialkiv when it is not set.
std::string DrivePrefix();

// "C:\vy-rt\system\serial.dll" becomes <prefix>/drive_c/vy-rt/system/serial.dll;
// a path without a drive letter comes back unchanged.
std::string MapDosPath(const char* path);

// Libraries that LoadLibraryA loaded and FreeLibrary has not released yet:
// a count that holds also where a library stays mapped after its release.
unsigned OpenLibraryCount();

// How often DisableThreadLibraryCalls was called in this process.
unsigned DisableThreadLibraryCallsCount();

}  // namespace platform
