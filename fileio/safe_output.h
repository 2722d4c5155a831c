// The one way the tools write a file. A tool is often pointed at files a
// customer sent, and a mistyped or hostile path must not cost a file: the
// output is never one of the files the command reads (the same file by its
// identity, whatever the name), never written through a symbolic link and
// never anything but a regular file, and it is replaced whole (see
// ReplaceContents), so that a failed write leaves the old file as it was.
#pragma once

#include <string>
#include <vector>

#include "atomic_file.h"

namespace fileio {

// An output refused before anything is written; the message names the
// file and why.
class OutputRefused : public FileWriteError {
public:
    using FileWriteError::FileWriteError;
};

// Throws OutputRefused when `target` is one of `inputs` (inputs that do
// not exist are skipped), a symbolic link, a folder, or something other
// than a regular file (a device, a pipe, a socket). A missing target is
// fine: it is made.
void CheckOutputFile(const std::string& target, const std::vector<std::string>& inputs);

// CheckOutputFile, then ReplaceContents.
void ReplaceFileSafely(const std::string& target, const std::string& bytes, const std::vector<std::string>& inputs);

}  // namespace fileio
