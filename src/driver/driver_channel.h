// The serial driver library and its one control-request entry, held for the
// length of one operation.
#pragma once

#include "serialkiv/serial_driver.h"
#include "win32.h"

// Both set when open, neither when empty. Held by value by the operation
// that opened it; never shared or kept between calls.
struct DriverChannel {
    HMODULE library = nullptr;
    VySerialExpertControlRequestFn entry = nullptr;
};

// Loads the driver library afresh and resolves its entry: 0, or 0x80004005
// with the channel empty.
HRESULT OpenDriverChannel(DriverChannel& channel);

// Releases the library if the channel holds one, and empties it.
void CloseDriverChannel(DriverChannel& channel);

// Closes the channel when the operation that opened it ends, on every path.
class DriverChannelCloser {
public:
    explicit DriverChannelCloser(DriverChannel& channel) : channel_(channel) {}
    ~DriverChannelCloser() { CloseDriverChannel(channel_); }
    DriverChannelCloser(const DriverChannelCloser&) = delete;
    DriverChannelCloser& operator=(const DriverChannelCloser&) = delete;

private:
    DriverChannel& channel_;
};
