// Importing settings when the driver library is not usable: the open's
// failure comes back and a library that was loaded is released once.
#include <gtest/gtest.h>

#include <optional>

#include "simserial_client.h"
#include "support/driver_file_replaced.h"
#include "support/module_fixture.h"

namespace {

TEST(ImportWithoutDriver, FailsAndReleasesWhatItLoaded) {
    struct Case {
        const char* what;
        std::optional<const char*> driver;
        std::uint32_t loads;
    };
    const Case cases[] = {{"no library", std::nullopt, 0}, {"a library without the entry", kDriverWithoutEntry, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simserial::LoadRack(nlohmann::json::object());
        const DriverFileReplaced replaced(c.driver);
        EXPECT_EQ(ModuleUnderTest().exports().importAdvancedSettings(0, "COM3", 1, 0, 0, 0), status::Fail);
        EXPECT_EQ(simserial::Loads().loads, c.loads);
        EXPECT_EQ(simserial::Loads().unloads, c.loads);
        EXPECT_TRUE(simserial::Log().empty());
    }
}

}  // namespace
