// Capturing a machine's serial hardware as a rack description: the driver
// is asked, with read requests only, everything that a detection and a
// settings import read, for every present port, and the answers become a
// rack file that the simulated driver answers in the same way.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver_exchange.h"
#include "serialkiv/abi_types.h"
#include "serialkiv/serial_driver.h"

// One attribute read of one port.
struct CapturedRead {
    std::string port;  // "COM3"
    std::string attribute;

    bool operator==(const CapturedRead&) const = default;
};

struct RackCapture {
    HRESULT status = 0;   // 0, or 0x80004005 when the port list could not be had
    std::string failure;  // why, when it failed
    nlohmann::ordered_json rack;             // the rack description, when it succeeded
    std::vector<DriverExchange> exchanges;  // every request sent, in order, with its answer
    // Reads that the driver refused every time; the rack refuses them too.
    std::vector<CapturedRead> refused;
    // Reads that the driver answered differently when asked again in
    // another order; the rack keeps the answer given, the first one given
    // when both were answers.
    std::vector<CapturedRead> orderDependent;
};

// Asks `entry` (a driver's control-request entry).
RackCapture CaptureRack(VySerialExpertControlRequestFn entry);

// The same of the driver library at the module's fixed path, loaded for the
// capture: a driver that cannot be loaded, or lacks its entry, fails the
// capture as a port list that fails does, with the file named.
RackCapture CaptureInstalledDriver();
