#include "dos_paths.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Text appended to a fixed buffer, always terminated; refuses a character
// that would leave no room for the terminator rather than cutting the text,
// since a path cut short would name another file.
class RefusingText {
public:
    RefusingText(char* buffer, std::size_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }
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

// The directory that stands for the drives, in at most two pieces as the
// settings give it.
struct DriveRoot {
    const char* head;
    const char* tail;
};

DriveRoot CurrentDriveRoot() {
    if (const char* prefix = Setting(kPrefixSetting)) return {prefix, ""};
    if (const char* home = Setting("HOME")) return {home, "/.serialkiv"};
    return {".serialkiv", ""};
}

bool HasDrive(const char* path) { return std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':'; }

bool MapBelow(const DriveRoot& root, const char* path, char* mapped, std::size_t size) {
    if (size == 0) return false;
    RefusingText out(mapped, size);
    if (!HasDrive(path)) return out.Append(path);
    bool fits = out.Append(root.head) && out.Append(root.tail) && out.Append("/drive_") &&
                out.Put(static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))));
    for (const char* c = path + 2; fits && *c != '\0'; ++c) fits = out.Put(*c == '\\' ? '/' : *c);
    return fits;
}

// The drive root as it stood at the first load, in static storage.
struct KeptDriveRoot {
    char text[PATH_MAX];
    bool fits;
};

const KeptDriveRoot& DriveRootForLoading() {
    static const KeptDriveRoot kept = [] {
        KeptDriveRoot made{};
        const DriveRoot root = CurrentDriveRoot();
        RefusingText out(made.text, sizeof made.text);
        made.fits = out.Append(root.head) && out.Append(root.tail);
        return made;
    }();
    return kept;
}

// The first path mapped for loading and its mapping; written once, by the
// thread that claims it, and read only once published.
enum KeptState : int { kNothingKept, kKeeping, kKept };
std::atomic<int> keptState{kNothingKept};
char keptPath[PATH_MAX];
char keptMapping[PATH_MAX];

void Keep(const char* path, const char* mapping) {
    const std::size_t length = strnlen(path, sizeof keptPath);
    if (length == sizeof keptPath) return;
    int expected = kNothingKept;
    if (!keptState.compare_exchange_strong(expected, kKeeping, std::memory_order_acquire)) return;
    std::memcpy(keptPath, path, length + 1);
    std::memcpy(keptMapping, mapping, strnlen(mapping, sizeof keptMapping - 1) + 1);
    keptState.store(kKept, std::memory_order_release);
}

}  // namespace

bool MapDosPath(const char* path, char* mapped, std::size_t size) {
    return MapBelow(CurrentDriveRoot(), path, mapped, size);
}

const char* MapDosPathForLoading(const char* path, char (&scratch)[PATH_MAX]) {
    if (keptState.load(std::memory_order_acquire) == kKept && std::strcmp(path, keptPath) == 0) return keptMapping;
    const KeptDriveRoot& root = DriveRootForLoading();
    if (HasDrive(path) && !root.fits) return nullptr;
    if (!MapBelow({root.text, ""}, path, scratch, sizeof scratch)) return nullptr;
    Keep(path, scratch);
    return scratch;
}

std::string MapDosPath(const char* path) {
    std::string mapped(PATH_MAX, '\0');
    if (!MapDosPath(path, mapped.data(), mapped.size())) return {};
    mapped.resize(std::strlen(mapped.c_str()));
    return mapped;
}

}  // namespace platform
