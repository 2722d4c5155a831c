// Importing a port's advanced settings: small indexes chosen by the user are
// translated into the FIFO levels and transceiver mode that the port's UART
// type and electrical standard call for, and written into the driver.
#include <cstring>

#include "diagnostics/operation_diagnostics.h"
#include "driver/driver_requests.h"
#include "serialkiv/serialkiv.h"

namespace {

constexpr std::size_t kMaxPortNameLength = 7;
constexpr U32 kLevelCount = 4;

struct FifoLevels {
    const char* uartType;
    U32 rx[kLevelCount];
    U32 tx[kLevelCount];
};

// The Oxford UART keeps its FIFO levels; other types have none to import.
constexpr FifoLevels kFifoLevels[] = {
    {"16550", {1, 4, 8, 14}, {1, 4, 8, 16}},
    {"Exar16c654", {8, 16, 56, 60}, {8, 32, 48, 56}},
};

constexpr U32 kTransceiverModeBase = 128;

const FifoLevels* LevelsFor(const char* uartType) {
    for (const FifoLevels& levels : kFifoLevels)
        if (std::strcmp(uartType, levels.uartType) == 0) return &levels;
    return nullptr;
}

HRESULT Import(const DriverChannel& channel, const char* resource, std::uint8_t forceFifo, U32 txIndex, U32 rxIndex,
               U32 modeIndex) {
    if (SetDriverU32(channel, resource, "ForceFifoEnable", forceFifo) == 0) return status::Fail;

    char uartType[kDriverTextSize] = {};
    if (!GetDriverText(channel, resource, BareName("SerialControllerType"), uartType)) return status::Fail;
    if (const FifoLevels* levels = LevelsFor(uartType)) {
        if (rxIndex < kLevelCount && SetDriverU32(channel, resource, "RxFIFO", levels->rx[rxIndex]) == 0)
            return status::Fail;
        if (txIndex < kLevelCount && SetDriverU32(channel, resource, "TxFIFO", levels->tx[txIndex]) == 0)
            return status::Fail;
    }

    char standard[kDriverTextSize] = {};
    if (!GetDriverText(channel, resource, BareName("Standard"), standard)) return status::Fail;
    if (std::strcmp(standard, "RS-485") == 0 && modeIndex < kLevelCount &&
        SetDriverU32(channel, resource, "TransceiverMode", kTransceiverModeBase + modeIndex) == 0)
        return status::Fail;
    return status::Ok;
}

HRESULT ImportSettings(const char* port, std::uint8_t forceFifo, U32 txIndex, U32 rxIndex, U32 modeIndex) {
    // A longer name would address another port if it were cut.
    if (port == nullptr || strnlen(port, kMaxPortNameLength + 1) > kMaxPortNameLength) return status::Fail;
    char resource[kMaxPortNameLength + 1] = {};
    std::memcpy(resource, port, strnlen(port, kMaxPortNameLength));

    DriverChannel channel;
    if (const HRESULT opened = OpenDriverChannel(channel); Failed(opened)) return opened;
    return Import(channel, resource, forceFifo, txIndex, rxIndex, modeIndex);
}

}  // namespace

extern "C" HRESULT SK_STDCALL SerialKiv_ImportAdvancedSettings(std::uintptr_t, const char* port,
                                                               std::uint8_t forceFifo, U32 txIndex, U32 rxIndex,
                                                               U32 modeIndex) {
    diagnostics::Operation operation("SerialKiv_ImportAdvancedSettings", diagnostics::Step::Import);
    if (operation) {
        // The name as far as a port name can go, and a little: enough to see what the host passed.
        diagnostics::Arguments& arguments = operation.Describe();
        arguments.Quoted(port, kMaxPortNameLength + 8).Text(" force ").Decimal(forceFifo);
        arguments.Text(" tx ").Decimal(txIndex).Text(" rx ").Decimal(rxIndex).Text(" mode ").Decimal(modeIndex);
    }
    return operation.Ended(ImportSettings(port, forceFifo, txIndex, rxIndex, modeIndex));
}
