#include "driver_channel.h"

#include <utility>

#include "diagnostics/diagnostic_notes.h"

namespace {

VySerialExpertControlRequestFn EntryFrom(FARPROC proc) {
    return reinterpret_cast<VySerialExpertControlRequestFn>(reinterpret_cast<void*>(proc));
}

}  // namespace

HRESULT OpenDriverChannel(DriverChannel& channel) {
    CloseDriverChannel(channel);
    HMODULE library = LoadLibraryA(kSerialDriverPath);
    if (library == nullptr) {
        diagnostics::DriverNotLoaded(kSerialDriverPath);
        return status::Fail;
    }
    // Without its entry, the library goes back as this returns.
    OwnedHandle<LoadedDriverRelease> loaded(
        LoadedDriver{library, EntryFrom(GetProcAddress(library, kSerialDriverEntryName))});
    if (loaded.Get().entry == nullptr) {
        diagnostics::DriverEntryMissing(kSerialDriverPath, kSerialDriverEntryName);
        return status::Fail;
    }
    channel.loaded_ = std::move(loaded);
    return status::Ok;
}

void CloseDriverChannel(DriverChannel& channel) { channel.loaded_.Reset(); }
