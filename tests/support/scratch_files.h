// Files of a test's own in the temporary folder, and reading a file back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

// A path of the running test's own in the temporary folder, nothing there
// yet. The test's name and this process's number keep it apart from every
// other test, in this program and in programs that run at the same time.
inline std::filesystem::path FreshScratchPath(const std::string& leaf) {
#if defined(_WIN32)
    const int process = _getpid();
#else
    const int process = getpid();
#endif
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "serialkiv-" + std::to_string(process) + "-" + test->test_suite_name() + "-" + test->name() +
                       "-" + leaf;
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    return path;
}

// The whole file, byte for byte; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
