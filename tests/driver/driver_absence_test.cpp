// Opening the channel when the driver library is not usable.
#include <gtest/gtest.h>

#include <optional>

#include "driver/driver_channel.h"
#include "simserial_client.h"
#include "support/driver_file_replaced.h"

namespace {

// Opens, expecting the failure and an empty channel, then closes; how often
// the library was loaded and released over both.
simserial::LoadCounts FailedOpenThenClose() {
    DriverChannel channel;
    EXPECT_EQ(OpenDriverChannel(channel), status::Fail);
    EXPECT_FALSE(channel.IsOpen());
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
    DriverFileReplaced withoutEntry(kDriverWithoutEntry);
    const simserial::LoadCounts counts = FailedOpenThenClose();
    EXPECT_EQ(counts.loads, 1u);
    EXPECT_EQ(counts.unloads, 1u) << "released exactly once over the failed open and the close";
}

}  // namespace
