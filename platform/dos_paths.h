// Where a drive-letter path lives on a system without drives.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

inline constexpr const char kPrefixSetting[] = "SERIALKIV_PREFIX";

// "C:\vy-rt\system\serial.dll" becomes <prefix>/drive_c/vy-rt/system/serial.dll,
// where the prefix, the directory that stands for the drives, is the
// setting's value, or ~/.serialkiv when it is not set; a path without a
// drive letter comes back unchanged.
//
// Into `mapped`, `size` bytes, without touching the heap (the module loads
// its driver through it); false when the path does not fit.
bool MapDosPath(const char* path, char* mapped, std::size_t size);
// The same as a string, empty when the path is longer than PATH_MAX.
std::string MapDosPath(const char* path);

// Libraries that LoadLibraryA loaded and FreeLibrary has not released yet:
// a count that holds also where a library stays mapped after its release.
unsigned OpenLibraryCount();

// How often DisableThreadLibraryCalls was called in this process.
unsigned DisableThreadLibraryCallsCount();

}  // namespace platform
