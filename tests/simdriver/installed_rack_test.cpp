// The installed rack file as the driver answers for it on its own. A
// program of its own, since a rack loaded by any test would put the file
// out of reach for the rest of the process.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "simserial.h"

namespace {

namespace fs = std::filesystem;

class InstalledRack : public ::testing::Test {
protected:
    void TearDown() override { fs::remove(path_); }
    void Install(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        SimSerial_UseInstalledRackFile(path_.string().c_str());
    }
    static bool AnswerIsRead() {
        std::uint32_t answer = 0;
        std::uint32_t length = 0;
        return SimSerial_ControlRequest("COM1", 2, "Answer", 7, &answer, 4, &length) != 0 && answer == 42;
    }
    fs::path path_ = fs::temp_directory_path() / "serialkiv-installed-rack.json";
};

TEST_F(InstalledRack, ItsScriptedFailuresCountFromTheRequestThatReadsIt) {
    const std::string port = R"("builtInPorts": [{"com": 1, "attributes": {"Answer": 42}}])";
    Install("{" + port + R"(, "driver": {"failRequests": [1]}})");
    EXPECT_FALSE(AnswerIsRead());
    EXPECT_TRUE(AnswerIsRead());
    // Read again with other failures: the new ones hold from the request
    // that reads it.
    Install("{" + port + R"(, "driver": {"failRequests": [3]}})");
    EXPECT_FALSE(AnswerIsRead());
    EXPECT_TRUE(AnswerIsRead());
}

}  // namespace
