// Drive-letter paths mapped below the prefix into a fixed buffer: exactly
// what fits, never a byte past it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "dos_paths.h"

namespace {

// The mapping reads its prefix from the environment, which the whole process shares, so each test
// sets "/p" and puts the earlier state back.
class DosPaths : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* prefix = std::getenv(platform::kPrefixSetting)) saved = prefix;
        setenv(platform::kPrefixSetting, "/p", 1);
    }
    void TearDown() override {
        if (saved) {
            setenv(platform::kPrefixSetting, saved->c_str(), 1);
        } else {
            unsetenv(platform::kPrefixSetting);
        }
    }
    // Empty when the variable was not set, so TearDown removes it again instead of leaving an
    // empty value. It is a copy because setenv may invalidate what getenv returned.
    std::optional<std::string> saved;
};

TEST_F(DosPaths, MapsDriveLetterAndBackslashesBelowThePrefix) {
    EXPECT_EQ(platform::MapDosPath("C:\\vy-rt\\system\\serial.dll"), "/p/drive_c/vy-rt/system/serial.dll");
    EXPECT_EQ(platform::MapDosPath("relative\\name"), "relative\\name");
}

TEST_F(DosPaths, FixedBufferTakesExactlyWhatFitsWithItsTerminator) {
    const char* path = "D:\\a";
    const std::string expected = "/p/drive_d/a";
    // The mapped path has 12 characters, so 13 bytes are just enough, 12 lack room for the
    // terminator and 4 are far too few.
    for (const std::size_t size : {expected.size() + 1, expected.size(), std::size_t{4}}) {
        char buffer[32];
        // The fill turns buffer[size] into a guard byte, and the largest size, 13, stays well
        // inside the 32.
        std::memset(buffer, 'x', sizeof buffer);
        const bool fits = platform::MapDosPath(path, buffer, size);
        EXPECT_EQ(fits, size > expected.size()) << "size " << size;
        EXPECT_LT(std::strlen(buffer), size) << "terminated within the buffer";
        EXPECT_EQ(buffer[size], 'x') << "nothing written past the buffer";
        if (fits) {
            EXPECT_EQ(buffer, expected);
        }
    }
}

TEST_F(DosPaths, APathLongerThanTheBufferIsRefused) {
    const std::string longPath = "C:\\" + std::string(5000, 'n');
    EXPECT_EQ(platform::MapDosPath(longPath.c_str()), "");
}

// The drives of a process stay where they were when it first loaded a
// library, as under Wine; the first path's mapping is kept as it was made.
TEST_F(DosPaths, LoadingKeepsTheDrivesOfTheFirstLoad) {
    char scratch[PATH_MAX];
    EXPECT_STREQ(platform::MapDosPathForLoading("C:\\vy-rt\\serial.dll", scratch), "/p/drive_c/vy-rt/serial.dll");
    // After the change even D:\other.dll, not mapped before, goes below /p: the prefix is kept,
    // not just the earlier result.
    setenv(platform::kPrefixSetting, "/q", 1);
    EXPECT_STREQ(platform::MapDosPathForLoading("C:\\vy-rt\\serial.dll", scratch), "/p/drive_c/vy-rt/serial.dll");
    EXPECT_STREQ(platform::MapDosPathForLoading("D:\\other.dll", scratch), "/p/drive_d/other.dll");
    EXPECT_STREQ(platform::MapDosPathForLoading("lib\\plain.so", scratch), "lib\\plain.so");
    const std::string longPath = "C:\\" + std::string(5000, 'n');
    // Too long a path gives null here, where MapDosPath gives an empty text.
    EXPECT_EQ(platform::MapDosPathForLoading(longPath.c_str(), scratch), nullptr);
    EXPECT_EQ(platform::MapDosPath("D:\\other.dll"), "/q/drive_d/other.dll") << "plain mapping follows the setting";
}

}  // namespace
