// Opening the channel when the driver library is not usable. These tests
// take the driver away from its fixed path, which every test program of the
// build shares, and put it back: they run alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "driver/driver_channel.h"
#include "simserial_client.h"
#include "support/prefix_file.h"

namespace {

namespace fs = std::filesystem;

// Puts another file, or none, at the driver's path for its lifetime.
class DriverFileReplaced {
public:
    explicit DriverFileReplaced(std::optional<const char*> replacement)
        : driver_(PrefixFile(kSerialDriverPath)), kept_(driver_.string() + ".kept") {
        fs::rename(driver_, kept_);
        if (replacement.has_value()) fs::copy_file(PrefixFile(*replacement), driver_);
    }
    ~DriverFileReplaced() {
        fs::remove(driver_);
        fs::rename(kept_, driver_);
    }
    DriverFileReplaced(const DriverFileReplaced&) = delete;
    DriverFileReplaced& operator=(const DriverFileReplaced&) = delete;

private:
    fs::path driver_;
    fs::path kept_;
};

// Opens, expecting the failure and an empty channel, then closes; how often
// the library was loaded and released over both.
simserial::LoadCounts FailedOpenThenClose() {
    DriverChannel channel;
    EXPECT_EQ(OpenDriverChannel(channel), status::Fail);
    EXPECT_EQ(channel.library, nullptr);
    EXPECT_EQ(channel.entry, nullptr);
    CloseDriverChannel(channel);
    return simserial::Loads();
}

TEST(DriverChannelOpen, FailsWithoutALibraryAndReleasesNothing) {
    simserial::LoadRack(nlohmann::json::object());
    DriverFileReplaced nothing(std::nullopt);
    const simserial::LoadCounts counts = FailedOpenThenClose();
    EXPECT_EQ(counts.loads, 0u);
    EXPECT_EQ(counts.unloads, 0u);
}

TEST(DriverChannelOpen, FailsOnALibraryWithoutTheEntryAndReleasesItOnce) {
    simserial::LoadRack(nlohmann::json::object());
    DriverFileReplaced withoutEntry("C:\\vy-rt\\test\\serial-without-entry.dll");
    const simserial::LoadCounts counts = FailedOpenThenClose();
    EXPECT_EQ(counts.loads, 1u);
    EXPECT_EQ(counts.unloads, 1u) << "released exactly once over the failed open and the close";
}

}  // namespace
