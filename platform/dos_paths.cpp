#include "dos_paths.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Text appended to a fixed buffer, always terminated; refuses a character
// that would leave no room for the terminator.
class BoundedText {
public:
    BoundedText(char* buffer, std::size_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }
    bool Put(char c) {
        if (length_ + 1 >= size_) return false;
        buffer_[length_++] = c;
        buffer_[length_] = '\0';
        return true;
    }
    bool Append(const char* text) {
        for (; *text != '\0'; ++text) {
            if (!Put(*text)) return false;
        }
        return true;
    }

private:
    char* buffer_;
    std::size_t size_;
    std::size_t length_ = 0;
};

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

bool AppendDrivePrefix(BoundedText& out) {
    if (const char* prefix = Setting(kPrefixSetting)) return out.Append(prefix);
    if (const char* home = Setting("HOME")) return out.Append(home) && out.Append("/.serialkiv");
    return out.Append(".serialkiv");
}

}  // namespace

bool MapDosPath(const char* path, char* mapped, std::size_t size) {
    if (size == 0) return false;
    BoundedText out(mapped, size);
    const bool hasDrive = std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':';
    if (!hasDrive) return out.Append(path);
    bool fits = AppendDrivePrefix(out) && out.Append("/drive_") &&
                out.Put(static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    for (const char* c = path + 2; fits && *c != '\0'; ++c) fits = out.Put(*c == '\\' ? '/' : *c);
    return fits;
}

std::string MapDosPath(const char* path) {
    std::string mapped(PATH_MAX, '\0');
    if (!MapDosPath(path, mapped.data(), mapped.size())) return {};
    mapped.resize(std::strlen(mapped.c_str()));
    return mapped;
}

}  // namespace platform
