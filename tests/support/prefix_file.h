// Where a file of the test prefix's drive C is, for this process.
#pragma once

#include <filesystem>

#if !defined(_WIN32)
#include "dos_paths.h"
#endif

inline std::filesystem::path PrefixFile(const char* dosPath) {
#if defined(_WIN32)
    return std::filesystem::path(dosPath);
#else
    return std::filesystem::path(platform::MapDosPath(dosPath));
#endif
}
