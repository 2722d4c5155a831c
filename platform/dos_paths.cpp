#include "dos_paths.h"

#include <cctype>
#include <cstdlib>

namespace platform {

std::string DrivePrefix() {
    if (const char* prefix = std::getenv(kPrefixSetting); prefix != nullptr && *prefix != '\0') return prefix;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home) + "/.serialkiv";
    return ".serialkiv";
}

std::string MapDosPath(const char* path) {
    const bool hasDrive = std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':';
    if (!hasDrive) return path;
    std::string mapped = DrivePrefix() + "/drive_";
    mapped += static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    for (const char* c = path + 2; *c != '\0'; ++c) mapped += (*c == '\\') ? '/' : *c;
    return mapped;
}

}  // namespace platform
