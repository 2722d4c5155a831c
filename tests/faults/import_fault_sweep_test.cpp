// Fault sweep over the settings import: the Nth driver request fails, for
// every N of a full import. The import stops right there with E_FAIL, the
// requests before it stay sent, and the driver library is released.
#include <gtest/gtest.h>

#include "support/fault_sweep.h"
#include "support/module_fixture.h"
#include "support/simulated_driver_fixture.h"

namespace {

using nlohmann::json;

struct ImportRun {
    const char* what;
    const char* uartType;
    const char* standard;
    unsigned requests;  // of a full import with indexes 0 to 3
};

TEST(ImportFaultSweep, EveryFailedDriverRequestEndsTheImportWithEFail) {
    const ImportRun runs[] = {
        {"16550 on RS-485, every value written", "16550", "RS-485", 6},
        {"Oxford16c954 on RS-232, no FIFO levels", "Oxford16c954", "RS-232", 3},
    };
    const auto import = ModuleUnderTest().exports().importAdvancedSettings;
    for (const ImportRun& run : runs) {
        const unsigned positions = SweepPositions(
            std::string("SerialKiv_ImportAdvancedSettings, driver requests (") + run.what + ")", [&](unsigned n) {
                json port = RackPort(3, {{"SerialControllerType", run.uartType}, {"Standard", run.standard}});
                simserial::LoadRack({{"builtInPorts", {port}}, {"driver", {{"failRequests", {n}}}}});
                const HRESULT result = import(0, "COM3", 1, 2, 3, 1);
                const simserial::LoadCounts loads = simserial::Loads();
                EXPECT_EQ(loads.loads, 1u);
                EXPECT_EQ(loads.unloads, 1u) << "the driver library stays loaded";
                return ExpectEndedAtFailedRequest(result, simserial::Log().size(), n);
            });
        EXPECT_EQ(positions, run.requests);
    }
}

}  // namespace
