#include "atomic_file.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "system_reason.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace fileio {
namespace {

constexpr const char* kTemporaryMark = ".tmp-";

unsigned long ProcessNumber() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// A name no other run uses: the process number, and a count for the
// files one process writes.
fs::path TemporaryBeside(const fs::path& target) {
    static std::atomic<unsigned> written{0};
    fs::path temporary = target;
    // Appended to the file name without a separator, so the temporary file stays in the target's
    // folder and the rename needs no copy between file systems. The first write of process 41 to
    // a.cfg uses a.cfg.tmp-41-1.
    temporary += kTemporaryMark + std::to_string(ProcessNumber()) + "-" + std::to_string(++written);
    return temporary;
}

[[noreturn]] void Fail(const fs::path& target, const std::string& step, const std::string& reason) {
    throw FileWriteError(target.string() + ": " + step + ": " + reason);
}

#if defined(_WIN32)

void WriteTemporary(const fs::path& target, const fs::path& temporary, const std::string& bytes) {
    HANDLE file = CreateFileA(temporary.string().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail(target, "cannot make the temporary file " + temporary.string(), LastSystemReason());
    std::size_t done = 0;
    bool written = true;
    while (written && done < bytes.size()) {
        DWORD wrote = 0;
        // At most 1 MiB per call keeps the length within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5
        // MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        written = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) != 0;
        done += wrote;
    }
    const bool flushed = written && FlushFileBuffers(file) != 0;
    // Read before CloseHandle, which could replace the error code. After a failed write the flush
    // is skipped, so the reason is still the write's.
    const std::string reason = flushed ? std::string() : LastSystemReason();
    CloseHandle(file);
    if (!written) Fail(target, "cannot write " + temporary.string(), reason);
    if (!flushed) Fail(target, "cannot flush " + temporary.string() + " to the disk", reason);
}

void RenameOver(const fs::path& target, const fs::path& temporary) {
    // With MOVEFILE_WRITE_THROUGH the call waits for the move to reach the disk, so this branch
    // does no folder flush.
    if (!MoveFileExA(temporary.string().c_str(), target.string().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(target, "cannot replace the file", LastSystemReason());
}

#else

void Check(bool done, const fs::path& target, const std::string& step) {
    if (!done) Fail(target, step, LastSystemReason());
}

void WriteTemporary(const fs::path& target, const fs::path& temporary, const std::string& bytes) {
    struct stat existing {};
    // A failed stat counts as no existing file; the new one then keeps the mode that 0666 and the
    // umask give.
    const bool exists = stat(target.c_str(), &existing) == 0;
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    Check(file >= 0, target, "cannot make the temporary file " + temporary.string());
    try {
        // The new file gets the old one's permission bits, past the umask.
        if (exists) Check(fchmod(file, existing.st_mode & 07777) == 0, target, "cannot give " + temporary.string() + " the file's mode");
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            // A write may take only part: of 10 bytes it may accept 4, and the next round sends
            // the other 6 from offset 4. A result of 0 counts as a failure, or the loop might not
            // end.
            Check(wrote > 0, target, "cannot write " + temporary.string());
            done += static_cast<std::size_t>(wrote);
        }
        Check(fsync(file) == 0, target, "cannot flush " + temporary.string() + " to the disk");
    } catch (...) {
        close(file);
        throw;
    }
    // Outside the try, so a failing close is not followed by a second close of the same
    // descriptor.
    Check(close(file) == 0, target, "cannot write " + temporary.string());
}

void RenameOver(const fs::path& target, const fs::path& temporary) {
    Check(rename(temporary.c_str(), target.c_str()) == 0, target, "cannot replace the file");
    // The rename itself reaches the disk with the folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(directory >= 0, target, "cannot open the folder to flush it");
    const bool flushed = fsync(directory) == 0 || errno == EINVAL;  // some file systems cannot flush a folder
    const std::string reason = flushed ? std::string() : LastSystemReason();
    close(directory);
    if (!flushed) Fail(target, "cannot flush the folder to the disk", reason);
}

#endif

}  // namespace

void ReplaceContents(const std::string& path, const std::string& bytes) {
    const fs::path target(path);
    const fs::path temporary = TemporaryBeside(target);
    try {
        WriteTemporary(target, temporary, bytes);
        RenameOver(target, temporary);
    } catch (const FileWriteError&) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

void RemoveLeftoverTemporaries(const std::string& path) {
    const fs::path target(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = target.filename().string() + kTemporaryMark;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
        std::error_code ignored;
        fs::remove(entry.path(), ignored);
    }
}

}  // namespace fileio
