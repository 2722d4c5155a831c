// The simulated driver in a program that does not hold the simulated
// hardware library, as a host that only loads the module is: placed alone,
// without its library or without a rack, it cannot answer, and the
// detection's line says that the driver was not loaded (under Windows its
// start-up refuses the load and tells the debugger why, once in the
// process); with both beside it, it answers. This program lies in a folder
// of its own, away from the build's copy of the hardware library, and
// changes the shared prefix's driver folder: it runs alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "diagnostics/diagnostics_fixture.h"
#include "memory_store.h"
#include "module_loader.h"
#include "serialkiv/serial_driver.h"
#include "support/host_parent_class.h"
#include "support/installed_rack.h"
#include "support/prefix_file.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

#if defined(_WIN32)
constexpr char kHardwareFile[] = "simserial.dll";
#else
constexpr char kHardwareFile[] = "libsimserial.so";
#endif

const std::string kDriverLine = "driver library \"C:\\vy-rt\\system\\serial.dll\" not loaded, system error ";

// The hardware library beside the driver, or none there, for the lifetime
// of the object: other tests leave one there. A library that a process has
// loaded cannot be removed under Windows, but it can be moved aside.
class HardwareBesideDriver {
public:
    explicit HardwareBesideDriver(bool wanted) {
        Remove();
        if (wanted) fs::copy_file(fs::path(ProgramDirectory()).parent_path() / kHardwareFile, placed_);
    }
    ~HardwareBesideDriver() { Remove(); }
    HardwareBesideDriver(const HardwareBesideDriver&) = delete;
    HardwareBesideDriver& operator=(const HardwareBesideDriver&) = delete;

private:
    void Remove() const {
        std::error_code held;
        if (!fs::remove(placed_, held) && held)
            fs::rename(placed_, placed_.string() + ".held-" + std::to_string(std::random_device{}()), held);
    }

    fs::path placed_ = PrefixFile(kSerialDriverPath).parent_path() / kHardwareFile;
};

struct Placement {
    const char* name;
    bool hardware;
    bool rack;
    HRESULT status;
    std::optional<std::string> failure;  // the detection's failure line; none when it succeeds
    const char* debuggerReason;          // what the driver tells the debugger, "" for nothing
};

TEST(DriverWithoutHardware, APlacedDriverAnswersOrFailsSayingWhy) {
#if defined(_WIN32)
    const std::string refused = kDriverLine + "1114 ERROR_DLL_INIT_FAILED";
    const Placement placements[] = {
        {"the driver alone", false, false, status::Fail, refused,
         "not loaded: the simulated serial hardware simserial.dll is neither beside it nor where the loader looks, so "
         "it could answer no request"},
        {"the driver with its library and no rack", true, false, status::Fail, refused,
         "not loaded: no rack to answer for, C:\\vy-rt\\system\\serial-rack.json is missing (serialkiv-host "
         "install-driver RACK.json puts one there)"},
        {"the driver with its library and a rack", true, true, status::Ok, std::nullopt, ""},
    };
#else
    // The system's loader refuses a driver whose library is missing; one
    // that loads answers for the rack beside it.
    const Placement placements[] = {
        {"the driver alone", false, false, status::Fail,
         kDriverLine + "126 ERROR_MOD_NOT_FOUND (the file is there: a library it depends on is missing)", ""},
        {"the driver with its library and a rack", true, true, status::Ok, std::nullopt, ""},
    };
#endif
    const std::string rack = R"({"builtInPorts": [{"com": 1}, {"com": 2}]})";
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.name);
        const HardwareBesideDriver hardware(placement.hardware);
        RemoveInstalledRack();
        if (placement.rack) std::ofstream(PrefixFile(kInstalledRack), std::ios::binary) << rack;

        memstore::MemoryStore store;
        const ObjectId parent = store.AddObject(kHostParentClass);
        const DiagnosticsFile file;
        const DiagnosticsSetting setting(file.path.string());
        std::uint8_t changed = 0;
        // Two detections, each loading the driver once.
        HRESULT results[2] = {status::Fail, status::Fail};
        const auto detect = [&](HRESULT& result) {
            result = ModuleUnderTest().exports().detectBoards(store.Storage(), store.Object(parent), &changed);
        };
#if defined(_WIN32)
        std::string told[2];
        for (int i = 0; i < 2; ++i) {
            for (const auto& [thread, text] : DebuggerTextsByThread([&] { detect(results[i]); })) told[i] += text;
        }
        // The reason, naming the driver, once in the process.
        EXPECT_EQ(told[0], placement.debuggerReason[0] == '\0'
                               ? std::string()
                               : std::string("simulated serial driver C:\\vy-rt\\system\\serial.dll: ") +
                                     placement.debuggerReason + "\n");
        EXPECT_THAT(told[1], IsEmpty());
#else
        for (HRESULT& result : results) detect(result);
#endif
        EXPECT_THAT(results, ::testing::Each(placement.status));
        if (placement.failure) {
            const auto failed = FailureAt("SerialKiv_DetectBoards: driver loading",
                                          *placement.failure + ": 0x80004005 E_FAIL");
            const auto closing = Closing("SerialKiv_DetectBoards boards changed 0", 0, 0, "0x80004005 E_FAIL");
            EXPECT_THAT(file.Lines(), ElementsAre(failed, closing, failed, closing));
        } else {
            const auto found = AllOf(HasSubstr(": SerialKiv_DetectBoards found 2 ports and 0 boards, "),
                                     EndsWith(" ms: 0x00000000 S_OK"));
            EXPECT_THAT(file.Lines(), ElementsAre(found, found));
        }
    }
    RemoveInstalledRack();
}

}  // namespace
