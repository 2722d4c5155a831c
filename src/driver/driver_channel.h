// The serial driver library and its one control-request entry, held for the
// length of one operation.
#pragma once

#include <cstdint>

#include "base/owned_handle.h"
#include "serialkiv/serial_driver.h"
#include "win32.h"

// The loaded library and its resolved entry, given back together.
struct LoadedDriver {
    HMODULE library;
    VySerialExpertControlRequestFn entry;
};
struct LoadedDriverRelease {
    using Value = LoadedDriver;
    static bool Held(const LoadedDriver& driver) noexcept { return driver.library != nullptr; }
    static void GiveBack(const LoadedDriver& driver) noexcept { FreeLibrary(driver.library); }
};

// Open when it holds the loaded library and its resolved entry, empty when
// it holds neither. It releases the library itself when it goes, on every
// path; it moves but does not copy, so that one library is released once.
class DriverChannel {
public:
    bool IsOpen() const noexcept { return loaded_.Get().entry != nullptr; }

    // One call of the entry. Only the request functions of
    // driver/driver_requests.h use it; each builds its buffers as the
    // driver expects them.
    std::int32_t Send(const char* resource, U32 code, const void* in, U32 inSize, void* out, U32 outSize,
                      U32* outLength) const {
        return loaded_.Get().entry(resource, code, in, inSize, out, outSize, outLength);
    }

private:
    friend HRESULT OpenDriverChannel(DriverChannel& channel);
    friend void CloseDriverChannel(DriverChannel& channel);

    OwnedHandle<LoadedDriverRelease> loaded_;
};

// Loads the driver library afresh and resolves its entry: 0, or 0x80004005
// with the channel empty. A channel that was open is closed first.
HRESULT OpenDriverChannel(DriverChannel& channel);

// Releases the library if the channel holds one, and empties it.
void CloseDriverChannel(DriverChannel& channel);
