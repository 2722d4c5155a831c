#include "driver_placement.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "atomic_file.h"
#include "host_error.h"
#include "module_loader.h"
#include "serialkiv/serial_driver.h"

#if !defined(_WIN32)
#include "dos_paths.h"
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr const char* kSimulatedDriverFile = "\\serial.dll";
#else
constexpr const char* kSimulatedDriverFile = "/libserial.so";
#endif

// The simulated driver forwards to the simulated hardware library; its
// file names that library, a real driver's does not.
constexpr const char* kSimulatedDriverMark = "simserial";

std::string DriverPathInPrefix() {
#if defined(_WIN32)
    return kSerialDriverPath;
#else
    return platform::MapDosPath(kSerialDriverPath);
#endif
}

// An empty optional means the file could not be opened; an empty file gives an empty string and so
// counts as present.
std::optional<std::string> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void CopyInto(const std::string& bytes, const fs::path& target) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) throw FailureError(target.parent_path().string() + ": cannot make the driver's folder: " + error.message());
    // A program that loads the driver meanwhile sees the old file or the
    // new one, never half.
    try {
        fileio::ReplaceContents(target.string(), bytes);
    } catch (const fileio::FileWriteError& failed) {
        throw FailureError(std::string(failed.what()) + " (placing the simulated serial driver)");
    }
}

}  // namespace

DriverPlacement PlaceSimulatedDriver() {
    const fs::path source = ProgramDirectory() + kSimulatedDriverFile;
    const std::optional<std::string> simulated = FileBytes(source);
    if (!simulated) throw FailureError(source.string() + ": the simulated serial driver is missing beside the program");

    DriverPlacement placement{DriverPathInPrefix(), ""};
    const std::optional<std::string> present = FileBytes(placement.path);
    if (present == simulated) return placement;
    if (present && present->find(kSimulatedDriverMark) == std::string::npos) {
        throw FailureError(placement.path + ": holds a serial driver other than the simulated one; move it away, or "
                           "choose another prefix (SERIALKIV_PREFIX natively, WINEPREFIX under Wine)");
    }
    CopyInto(*simulated, placement.path);
    placement.note = (present ? "replaced an older simulated serial driver at " : "placed the simulated serial driver at ") +
                     placement.path + " (from " + source.string() + ")";
    return placement;
}
