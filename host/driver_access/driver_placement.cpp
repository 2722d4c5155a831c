#include "driver_placement.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host_error.h"
#include "json_input.h"
#include "module_loader.h"
#include "safe_output.h"
#include "serialkiv/serial_driver.h"
#include "simserial.h"
#include "simserial_client.h"

#if !defined(_WIN32)
#include "dos_paths.h"
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr const char* kSimulatedDriverFile = "\\serial.dll";
constexpr const char* kSimulatedHardwareFile = "simserial.dll";
#else
constexpr const char* kSimulatedDriverFile = "/libserial.so";
constexpr const char* kSimulatedHardwareFile = "libsimserial.so";
#endif
constexpr std::uint32_t kMessageSize = 1024;

// The simulated driver forwards to the simulated hardware library; its
// file names that library, a real driver's does not.
constexpr const char* kSimulatedDriverMark = "simserial";

std::optional<std::string> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

void WriteOutputFile(const std::string& target, const std::string& bytes, const std::vector<std::string>& inputs) {
    // Refused before a folder is made for it.
    fileio::CheckOutputFile(target, inputs);
    if (const fs::path folder = fs::path(target).parent_path(); !folder.empty()) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw FileError(folder.string() + ": cannot make the folder: " + error.message());
    }
    fileio::ReplaceFileSafely(target, bytes, inputs);
}

std::string InstalledDriverPath() {
#if defined(_WIN32)
    return kSerialDriverPath;
#else
    return platform::MapDosPath(kSerialDriverPath);
#endif
}

std::string InstalledRackPath() {
    return (fs::path(InstalledDriverPath()).parent_path() / SIMSERIAL_INSTALLED_RACK_FILE).string();
}

DriverPlacement PlaceSimulatedDriver() {
    const fs::path source = ProgramDirectory() + kSimulatedDriverFile;
    const std::optional<std::string> simulated = FileBytes(source);
    if (!simulated) throw FailureError(source.string() + ": the simulated serial driver is missing beside the program");

    DriverPlacement placement{InstalledDriverPath(), ""};
    const std::optional<std::string> present = FileBytes(placement.path);
    if (present == simulated) return placement;
    if (present && present->find(kSimulatedDriverMark) == std::string::npos) {
        throw FailureError(placement.path + ": holds a serial driver other than the simulated one; move it away, or "
                           "choose another prefix (SERIALKIV_PREFIX natively, WINEPREFIX under Wine)");
    }
    WriteOutputFile(placement.path, *simulated, {source.string()});
    placement.note = (present ? "replaced an older simulated serial driver at " : "placed the simulated serial driver at ") +
                     placement.path + " (from " + source.string() + ")";
    return placement;
}

void LoadRackIntoSimulator(const std::string& rackPath) {
    try {
        simserial::LoadRackFile(rackPath);
    } catch (const simserial::RackRefused& refused) {
        throw FileError(refused.what());
    }
}

void NoteInstalledDriver() {
    const std::string installed = InstalledDriverPath();
    const std::optional<std::string> driver = FileBytes(installed);
    if (!driver) {
        std::fprintf(stderr, "serialkiv-host: no serial driver is installed at %s\n", installed.c_str());
    } else if (driver->find(kSimulatedDriverMark) != std::string::npos && !fs::exists(InstalledRackPath())) {
        // It answers then as hardware without ports: say why.
        std::fprintf(stderr,
                     "serialkiv-host: the simulated serial driver at %s answers for an empty rack: it found no rack at %s "
                     "(install-driver puts one there)\n",
                     installed.c_str(), InstalledRackPath().c_str());
    }
}

void PlaceSimulatedDriverAndNote() {
    const DriverPlacement driver = PlaceSimulatedDriver();
    if (!driver.note.empty()) std::fprintf(stderr, "serialkiv-host: %s\n", driver.note.c_str());
}

std::vector<std::string> InstallSimulatedDriver(const std::string& rackPath) {
    std::string rack;
    try {
        rack = jsontext::ReadInputFile(rackPath);
    } catch (const jsontext::JsonInputError& unread) {
        throw FileError(unread.what());
    }
    char message[kMessageSize] = {};
    // Checked with all its bytes: a NUL byte is refused, not taken for the end.
    if (SimSerial_CheckRack(rack.data(), static_cast<std::uint32_t>(rack.size()), rackPath.c_str(), message,
                            kMessageSize) == 0)
        throw FileError(message);

    // Refused before anything is placed.
    fileio::CheckOutputFile(InstalledRackPath(), {rackPath});
    const fs::path hardwareSource = fs::path(ProgramDirectory()) / kSimulatedHardwareFile;
    const std::optional<std::string> hardware = FileBytes(hardwareSource);
    if (!hardware)
        throw FailureError(hardwareSource.string() + ": the simulated serial hardware is missing beside the program");

    std::vector<std::string> done;
    const DriverPlacement driver = PlaceSimulatedDriver();
    if (!driver.note.empty()) done.push_back(driver.note);
    const fs::path folder = fs::path(driver.path).parent_path();
    if (FileBytes(folder / kSimulatedHardwareFile) != hardware)
        WriteOutputFile((folder / kSimulatedHardwareFile).string(), *hardware, {hardwareSource.string()});
    WriteOutputFile(InstalledRackPath(), rack, {rackPath});
    done.push_back("the simulated serial driver at " + driver.path + " answers for the rack " + rackPath +
                   " on its own (" + InstalledRackPath() + ")");
    return done;
}
