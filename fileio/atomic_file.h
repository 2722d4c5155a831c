// Replacing a file so that a reader, a crash or a power cut sees the old
// contents or the new, never a part: the bytes go to a temporary file of
// this run's own in the target's folder, are flushed to the disk, and the
// temporary file is renamed over the target.
#pragma once

#include <stdexcept>
#include <string>

namespace fileio {

// The message names the file, the step and the system's reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` as the new contents of `path`. An existing file keeps its
// permission bits (POSIX only). Throws FileWriteError; the target is then
// as it was and the temporary file gone. The tools write through
// ReplaceFileSafely (safe_output.h), which checks the target first.
void ReplaceContents(const std::string& path, const std::string& bytes);

// Removes the temporary files that runs killed while replacing `path` left
// behind. Only for a caller that holds the file's lock, so that no other
// run is writing one meanwhile.
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace fileio
