// An advisory lock on a lock file, held by one process at a time: flock
// natively, LockFileEx under Windows. The lock file is made when missing
// and stays; it holds nothing.
#pragma once

#include <string>

namespace fileio {

class FileLock {
public:
    // Waits until the lock is this process's. Throws FileWriteError naming
    // the lock file and the system's reason when it cannot be had.
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
#if defined(_WIN32)
    void* handle_;
#else
    int descriptor_;
#endif
};

}  // namespace fileio
