/*
 * Decides whether a path may be written, then replaces the file. Inspect reduces a path to a kind
 * and a file identity, with one version per platform filling the same Found. CheckOutputFile
 * judges the target by kind, then compares its identity with that of each input. ReplaceFileSafely
 * calls ReplaceContents only when that check returns without throwing.
 */
#include "safe_output.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fileio {
namespace {

enum class Kind { Missing, Regular, Link, Folder, Other };

// What a path names, and which file it is: the volume and the file's
// number on it, the same for every name of one file.
struct Found {
    Kind kind = Kind::Missing;
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool SameFile(const Found& other) const { return volume == other.volume && file == other.file; }
};

#if defined(_WIN32)

Found Inspect(const std::string& path, bool followLinks) {
    // No access asked: the file's facts only, whoever else has it open.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder; without it the open would
    // fail and the folder would be reported as Missing.
    HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known) return Found{Kind::Other, 0, 0};
    const DWORD attributes = information.dwFileAttributes;
    // The reparse bit is tested first because a link to a folder carries the directory bit too.
    const Kind kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Kind::Link
                      : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? Kind::Folder
                                                                       : Kind::Regular;
    // The cast comes before the shift because nFileIndexHigh has only 32 bits: high 1 and low 2
    // give 0x100000002.
    return {kind, information.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

#else

Found Inspect(const std::string& path, bool followLinks) {
    struct stat status {};
    if ((followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0) return {};
    const Kind kind = S_ISLNK(status.st_mode) ? Kind::Link
                      : S_ISDIR(status.st_mode) ? Kind::Folder
                      : S_ISREG(status.st_mode) ? Kind::Regular
                                                : Kind::Other;
    return {kind, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

#endif

[[noreturn]] void Refuse(const std::string& target, const std::string& why) {
    throw OutputRefused(target + ": " + why + "; nothing was written");
}

}  // namespace

void CheckOutputFile(const std::string& target, const std::vector<std::string>& inputs) {
    const Found output = Inspect(target, /*followLinks=*/false);
    // Refuse does not return, so no case runs into the next; only a regular file goes on to the
    // comparison with the inputs.
    switch (output.kind) {
        case Kind::Missing: return;
        case Kind::Link: Refuse(target, "is a symbolic link, which is not written through (name the file itself)");
        case Kind::Folder: Refuse(target, "is a folder, not a file");
        case Kind::Other: Refuse(target, "is not a regular file (a device, a pipe or a socket)");
        case Kind::Regular: break;
    }
    for (const std::string& input : inputs) {
        // Links are followed here because reading through one reaches its file: an input link to
        // a.txt carries the identity of a.txt, so a.txt is refused as the output.
        const Found read = Inspect(input, /*followLinks=*/true);
        // A missing input has volume 0 and file 0, which identify nothing, so it is ruled out
        // before the comparison.
        if (read.kind != Kind::Missing && read.SameFile(output))
            Refuse(target, input == target ? "is an input of this command" : "is " + input + ", an input of this command");
    }
}

void ReplaceFileSafely(const std::string& target, const std::string& bytes, const std::vector<std::string>& inputs) {
    CheckOutputFile(target, inputs);
    ReplaceContents(target, bytes);
}

}  // namespace fileio
