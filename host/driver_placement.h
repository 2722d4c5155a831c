// The module loads the serial driver from its one fixed path, so the
// reference host puts the simulated driver, built beside it, there first.
#pragma once

#include <string>

struct DriverPlacement {
    std::string path;  // the driver's fixed path as this process reaches it
    // What was done; empty when the simulated driver was there already.
    std::string note;
};

// Puts the simulated driver at the fixed path when the file is missing or
// is an older build of the simulated driver. A file that is some other
// driver is left alone: that throws a HostError, as does a failed copy.
DriverPlacement PlaceSimulatedDriver();
