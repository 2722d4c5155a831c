#include "driver_channel.h"

#include <utility>

#include "diagnostics/diagnostic_notes.h"

namespace {

VySerialExpertControlRequestFn EntryFrom(FARPROC proc) {
    return reinterpret_cast<VySerialExpertControlRequestFn>(reinterpret_cast<void*>(proc));
}

}  // namespace

DriverChannel::DriverChannel(DriverChannel&& other) noexcept
    : library_(std::exchange(other.library_, nullptr)), entry_(std::exchange(other.entry_, nullptr)) {}

DriverChannel& DriverChannel::operator=(DriverChannel&& other) noexcept {
    if (this != &other) {
        CloseDriverChannel(*this);
        library_ = std::exchange(other.library_, nullptr);
        entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
}

DriverChannel::~DriverChannel() { CloseDriverChannel(*this); }

HRESULT OpenDriverChannel(DriverChannel& channel) {
    CloseDriverChannel(channel);
    HMODULE library = LoadLibraryA(kSerialDriverPath);
    if (library == nullptr) {
        diagnostics::DriverNotLoaded(kSerialDriverPath);
        return status::Fail;
    }
    VySerialExpertControlRequestFn entry = EntryFrom(GetProcAddress(library, kSerialDriverEntryName));
    if (entry == nullptr) {
        diagnostics::DriverEntryMissing(kSerialDriverPath, kSerialDriverEntryName);
        FreeLibrary(library);
        return status::Fail;
    }
    channel.library_ = library;
    channel.entry_ = entry;
    return status::Ok;
}

void CloseDriverChannel(DriverChannel& channel) {
    if (HMODULE library = std::exchange(channel.library_, nullptr)) FreeLibrary(library);
    channel.entry_ = nullptr;
}
