// The two files that `diff` compares: both rack descriptions or both store
// files of the reference host, told apart by their content.
#pragma once

#include <stdexcept>
#include <string>

#include "difference.h"

namespace hostdiff {

// A file that cannot be compared: unreadable, not valid, of neither kind,
// or of another kind than the file it is to be compared with. The message
// names the file and what is wrong.
class DiffInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads both files, each as strictly as the commands that load it do, and
// compares them.
Difference DiffFiles(const std::string& before, const std::string& after);

}  // namespace hostdiff
