// Takes the serial driver away from its fixed path, which every test
// program of the build shares, and puts it back: tests that use this run
// alone.
#pragma once

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "serialkiv/serial_driver.h"
#include "support/prefix_file.h"

// Puts another file, or none, at the driver's path for its lifetime.
class DriverFileReplaced {
public:
    explicit DriverFileReplaced(std::optional<const char*> replacement)
        : driver_(PrefixFile(kSerialDriverPath)), kept_(driver_.string() + ".kept") {
        std::filesystem::rename(driver_, kept_);
        if (replacement.has_value()) std::filesystem::copy_file(PrefixFile(*replacement), driver_);
    }
    // A file that the loader still holds cannot be removed, but it can be
    // moved aside: Wine keeps a library whose dependency it did not find
    // mapped until the process ends.
    ~DriverFileReplaced() {
        std::error_code held;
        if (!std::filesystem::remove(driver_, held) && held) {
            std::filesystem::rename(driver_, driver_.string() + ".held-" + std::to_string(std::random_device{}()));
        }
        std::filesystem::rename(kept_, driver_);
    }
    DriverFileReplaced(const DriverFileReplaced&) = delete;
    DriverFileReplaced& operator=(const DriverFileReplaced&) = delete;

private:
    std::filesystem::path driver_;
    std::filesystem::path kept_;
};

// The driver variant that lacks the control-request entry.
inline constexpr char kDriverWithoutEntry[] = "C:\\vy-rt\\test\\serial-without-entry.dll";
// A library that imports from one that is nowhere to be found.
inline constexpr char kDriverNeedingAbsentLibrary[] = "C:\\vy-rt\\test\\serial-needing-absent.dll";
// A text file.
inline constexpr char kDriverThatIsNoLibrary[] = "C:\\vy-rt\\test\\not-a-library.dll";
