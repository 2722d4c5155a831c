#include "driver_channel.h"

namespace {

VySerialExpertControlRequestFn EntryFrom(FARPROC proc) {
    return reinterpret_cast<VySerialExpertControlRequestFn>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

HRESULT OpenDriverChannel(DriverChannel& channel) {
    channel = DriverChannel{};
    HMODULE library = LoadLibraryA(kSerialDriverPath);
    if (library == nullptr) return status::Fail;
    VySerialExpertControlRequestFn entry = EntryFrom(GetProcAddress(library, kSerialDriverEntryName));
    if (entry == nullptr) {
        FreeLibrary(library);
        return status::Fail;
    }
    channel.library = library;
    channel.entry = entry;
    return status::Ok;
}

void CloseDriverChannel(DriverChannel& channel) {
    if (channel.library != nullptr) FreeLibrary(channel.library);
    channel = DriverChannel{};
}
