// The serial driver library and its one control-request entry, held for the
// length of one operation.
#pragma once

#include <cstddef>

#include "serialkiv/serial_driver.h"
#include "win32.h"

enum class ControlRequest : U32 {
    RequestListPorts = 1,
    RequestGetU32 = 2,
    RequestGetText = 3,
    RequestSetU32 = 4,
};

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

// What the operation does when the driver refuses a request, for the line
// that diagnostics write about it.
enum class WhenRefused : bool { Fails, DefaultUsed };

// Sends one request through the channel's entry and hands its result on
// (nonzero for success). Every request of the module goes through here.
std::int32_t SendControlRequest(const DriverChannel& channel, const char* resource, ControlRequest request,
                                const void* input, U32 inputSize, void* output, U32 outputSize, U32* length,
                                WhenRefused whenRefused);

inline constexpr U32 kAttributeNameSize = 64;
inline constexpr U32 kDriverTextSize = 64;
inline constexpr U32 kPresenceMapSize = 256;

// The input of RequestSetU32: the attribute name with its terminator at 0,
// the value little-endian at 64.
struct SetU32Record {
    unsigned char bytes[68];
};
inline constexpr U32 kSetU32RecordSize = sizeof(SetU32Record);
static_assert(kSetU32RecordSize == 68, "a set record is 68 bytes");

// Sends RequestSetU32 for one attribute; the entry's result (nonzero for
// success).
std::int32_t SetDriverU32(const DriverChannel& channel, const char* resource, const char* attribute, U32 value);

// One attribute of a table read: the 64-byte name field is the request input.
struct U32AttributeBinding {
    char name[kAttributeNameSize];
    U32* destination;
    U32 defaultValue;
};

struct TextAttributeBinding {
    char name[kAttributeNameSize];
    char* destination;  // a field of kDriverTextSize bytes
    const char* defaultValue;
};

// Reads every U32 binding, then every text binding; a binding whose request
// fails gets its default. A text that fills all 64 bytes without a
// terminator is cut to 63 characters.
void ReadAttributeTable(const DriverChannel& channel, const char* resource, const U32AttributeBinding* u32Bindings,
                        std::size_t u32Count, const TextAttributeBinding* textBindings, std::size_t textCount);
