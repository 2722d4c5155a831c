/*
 * Ties an exclusive lock to the life of an object: the constructor opens the lock file and blocks
 * until the lock is granted, the destructor gives it back. A constructor that fails to lock closes
 * the file itself, since no destructor runs for an object that was not built.
 */
#include "file_lock.h"

#include "atomic_file.h"
#include "system_reason.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fileio {

#if defined(_WIN32)

FileLock::FileLock(const std::string& lockPath) {
    // Full sharing lets other processes open the file while it is locked, so they wait at the lock
    // instead of failing here.
    handle_ = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw FileWriteError(lockPath + ": cannot open the lock file: " + LastSystemReason());
    // The zeroed offset and a length of 1 lock the first byte, even in an empty file; the unlock
    // must name the same range.
    OVERLAPPED whole{};
    if (!LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        const std::string reason = LastSystemReason();
        CloseHandle(handle_);
        throw FileWriteError(lockPath + ": cannot lock the file: " + reason);
    }
}

FileLock::~FileLock() {
    OVERLAPPED whole{};
    UnlockFileEx(handle_, 0, 1, 0, &whole);
    CloseHandle(handle_);
}

#else

FileLock::FileLock(const std::string& lockPath) {
    descriptor_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) throw FileWriteError(lockPath + ": cannot open the lock file: " + LastSystemReason());
    int locked = 0;
    // A signal can interrupt the wait, which then starts again.
    do {
        locked = flock(descriptor_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const std::string reason = LastSystemReason();
        close(descriptor_);
        throw FileWriteError(lockPath + ": cannot lock the file: " + reason);
    }
}

// Closing the descriptor gives the lock back.
FileLock::~FileLock() { close(descriptor_); }

#endif

}  // namespace fileio
