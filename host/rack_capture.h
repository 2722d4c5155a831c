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
#include "win32.h"

struct RackCapture {
    HRESULT status = 0;   // 0, or 0x80004005 when the port list could not be had
    std::string failure;  // why, when it failed
    nlohmann::ordered_json rack;             // the rack description, when it succeeded
    std::vector<DriverExchange> exchanges;  // every request sent, in order, with its answer
};

// Asks `entry` (a driver's control-request entry).
RackCapture CaptureRack(VySerialExpertControlRequestFn entry);

// The driver library at the module's fixed path, loaded for one capture.
class InstalledDriver {
public:
    // Throws a HostError (exit status 1) naming the file when it cannot be
    // loaded or lacks the entry.
    InstalledDriver();
    ~InstalledDriver();
    InstalledDriver(const InstalledDriver&) = delete;
    InstalledDriver& operator=(const InstalledDriver&) = delete;

    VySerialExpertControlRequestFn Entry() const { return entry_; }

private:
    HMODULE library_ = nullptr;
    VySerialExpertControlRequestFn entry_ = nullptr;
};
