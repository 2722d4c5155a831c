// The rack file beside the driver at its fixed path, which the simulated
// driver installed there answers for on its own.
#pragma once

#include <filesystem>
#include <system_error>

#include "simserial.h"
#include "support/prefix_file.h"

inline constexpr char kInstalledRack[] = "C:\\vy-rt\\system\\" SIMSERIAL_INSTALLED_RACK_FILE;

// Takes the rack file away: the prefix that every test program shares goes
// back to a driver that answers only for the racks that programs hand it.
inline void RemoveInstalledRack() {
    std::error_code ignored;
    std::filesystem::remove(PrefixFile(kInstalledRack), ignored);
}
