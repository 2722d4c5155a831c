// Where a drive-letter path lives on a system without drives.
#pragma once

#include <climits>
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

// The mapping that LoadLibraryA uses: the drives stay where the setting
// put them when the process first loaded a library through a path, as the
// drives of a process under Wine stay with its prefix; and the first path
// mapped keeps its mapping, so that loading the same library again costs
// one comparison. Returns the mapped path (`scratch`, or the kept mapping),
// or nullptr when it does not fit PATH_MAX bytes.
const char* MapDosPathForLoading(const char* path, char (&scratch)[PATH_MAX]);

// Libraries that LoadLibraryA loaded and FreeLibrary has not released yet:
// a count that holds also where a library stays mapped after its release.
unsigned OpenLibraryCount();

// What the dynamic loader said when LoadLibraryA last failed on this
// thread, for tools that show it beside the error number; empty when it
// said nothing.
const char* LastLoaderMessage();

// How often DisableThreadLibraryCalls was called in this process.
unsigned DisableThreadLibraryCallsCount();

}  // namespace platform
