// The serial driver library and its one control-request entry, held for the
// length of one operation.
#pragma once

#include <cstdint>

#include "serialkiv/serial_driver.h"
#include "win32.h"

// Open when it holds the loaded library and its resolved entry, empty when
// it holds neither. It releases the library itself when it goes, on every
// path; it moves but does not copy, so that one library is released once.
class DriverChannel {
public:
    DriverChannel() noexcept = default;
    DriverChannel(DriverChannel&& other) noexcept;
    DriverChannel& operator=(DriverChannel&& other) noexcept;
    DriverChannel(const DriverChannel&) = delete;
    DriverChannel& operator=(const DriverChannel&) = delete;
    ~DriverChannel();

    bool IsOpen() const noexcept { return entry_ != nullptr; }

    // One call of the entry. Only the request functions of
    // driver/driver_requests.h use it; each builds its buffers as the
    // driver expects them.
    std::int32_t Send(const char* resource, U32 code, const void* in, U32 inSize, void* out, U32 outSize,
                      U32* outLength) const {
        return entry_(resource, code, in, inSize, out, outSize, outLength);
    }

private:
    friend HRESULT OpenDriverChannel(DriverChannel& channel);
    friend void CloseDriverChannel(DriverChannel& channel);

    HMODULE library_ = nullptr;
    VySerialExpertControlRequestFn entry_ = nullptr;
};

// Loads the driver library afresh and resolves its entry: 0, or 0x80004005
// with the channel empty. A channel that was open is closed first.
HRESULT OpenDriverChannel(DriverChannel& channel);

// Releases the library if the channel holds one, and empties it.
void CloseDriverChannel(DriverChannel& channel);
