// Importing a port's advanced settings: small indexes chosen by the user are
// translated into the FIFO levels and transceiver mode that the port's UART
// type and electrical standard call for, and written into the driver.
#include <cstring>
#include <string_view>

#include "contract/limits.h"
#include "diagnostics/operation_diagnostics.h"
#include "driver/driver_requests.h"
#include "inventory/port_fields.h"
#include "serialkiv/serialkiv.h"

namespace {

constexpr U32 kLevelCount = 4;

struct FifoLevels {
    std::string_view uartType;
    U32 rx[kLevelCount];
    U32 tx[kLevelCount];
};

// The Oxford UART keeps its FIFO levels; other types have none to import.
constexpr FifoLevels kFifoLevels[] = {
    {"16550", {1, 4, 8, 14}, {1, 4, 8, 16}},
    {"Exar16c654", {8, 16, 56, 60}, {8, 32, 48, 56}},
};

constexpr U32 kTransceiverModeBase = 128;

// The port attributes that the import writes and reads, as the catalog
// says it does: the four that a host sets, then the UART type and the
// standard.
constexpr const char* kForceFifoEnable = kAttributeForceFifoEnable.name;
constexpr const char* kRxFifo = kAttributeRxFifo.name;
constexpr const char* kTxFifo = kAttributeTxFifo.name;
constexpr const char* kTransceiverMode = kAttributeTransceiverMode.name;
static_assert(kAttributeForceFifoEnable.hostSets != 0 && kAttributeRxFifo.hostSets != 0 && kAttributeTxFifo.hostSets != 0 &&
              kAttributeTransceiverMode.hostSets != 0);
static_assert((kAttributeUartType.asked & SK_ASKED_BY_IMPORT) != 0 && (kAttributeStandard.asked & SK_ASKED_BY_IMPORT) != 0);

// Whether the terminated text in `field` is `text`: its characters and
// then its terminator, which a field of 64 bytes always has room for.
bool FieldHolds(const char (&field)[SK_SERIAL_TEXT_SIZE], std::string_view text) {
    return text.size() < SK_SERIAL_TEXT_SIZE && std::memcmp(field, text.data(), text.size()) == 0 &&
           field[text.size()] == '\0';
}

const FifoLevels* LevelsFor(const char (&uartType)[SK_SERIAL_TEXT_SIZE]) {
    for (const FifoLevels& levels : kFifoLevels)
        if (FieldHolds(uartType, levels.uartType)) return &levels;
    return nullptr;
}

// The port name as the requests carry it; false when it is longer than
// seven characters, since a longer name would address another port if it
// were cut. Reads no more of `port` than the eight bytes that decide it.
bool CopyPortName(const char* port, char (&resource)[kMaxPortNameLength + 1]) {
    for (std::size_t i = 0; i <= kMaxPortNameLength; ++i) {
        resource[i] = port[i];
        if (port[i] == '\0') return true;
    }
    return false;
}

HRESULT Import(const DriverChannel& channel, const char* resource, std::uint8_t forceFifo, U32 txIndex, U32 rxIndex,
               U32 modeIndex) {
    if (!SetDriverU32(channel, resource, kForceFifoEnable, forceFifo)) return status::Fail;

    char uartType[SK_SERIAL_TEXT_SIZE] = {};
    if (!GetDriverText(channel, resource, kPortUartTypeAttribute.Input(), uartType)) return status::Fail;
    if (const FifoLevels* levels = LevelsFor(uartType)) {
        if (rxIndex < kLevelCount && !SetDriverU32(channel, resource, kRxFifo, levels->rx[rxIndex]))
            return status::Fail;
        if (txIndex < kLevelCount && !SetDriverU32(channel, resource, kTxFifo, levels->tx[txIndex]))
            return status::Fail;
    }

    char standard[SK_SERIAL_TEXT_SIZE] = {};
    if (!GetDriverText(channel, resource, BareName(kAttributeStandard.name), standard)) return status::Fail;
    if (FieldHolds(standard, "RS-485") && modeIndex < kLevelCount &&
        !SetDriverU32(channel, resource, kTransceiverMode, kTransceiverModeBase + modeIndex))
        return status::Fail;
    return status::Ok;
}

HRESULT ImportSettings(const char* port, std::uint8_t forceFifo, U32 txIndex, U32 rxIndex, U32 modeIndex) {
    char resource[kMaxPortNameLength + 1] = {};
    if (port == nullptr || !CopyPortName(port, resource)) return status::Fail;

    DriverChannel channel;
    if (Failed(OpenDriverChannel(channel))) return status::Fail;
    return Import(channel, resource, forceFifo, txIndex, rxIndex, modeIndex);
}

// The import while the setting may be set: the diagnostics' record is only
// put together here, away from the import of a process that never set it.
[[gnu::cold, gnu::noinline]] HRESULT ImportDiagnosed(const char* port, std::uint8_t forceFifo, U32 txIndex,
                                                     U32 rxIndex, U32 modeIndex) {
    diagnostics::Operation operation("SerialKiv_ImportAdvancedSettings", diagnostics::Step::Import);
    if (operation) {
        // The name as far as a port name can go, and a little: enough to see what the host passed.
        diagnostics::Arguments& arguments = operation.Describe();
        arguments.Quoted(port, kMaxPortNameLength + 8).Text(" force ").Decimal(forceFifo);
        arguments.Text(" tx ").Decimal(txIndex).Text(" rx ").Decimal(rxIndex).Text(" mode ").Decimal(modeIndex);
    }
    return operation.Ended(ImportSettings(port, forceFifo, txIndex, rxIndex, modeIndex));
}

}  // namespace

extern "C" HRESULT SK_STDCALL SerialKiv_ImportAdvancedSettings(std::uintptr_t, const char* port,
                                                               std::uint8_t forceFifo, U32 txIndex, U32 rxIndex,
                                                               U32 modeIndex) {
    if (SettingToBeRead(SettingReading::WhileLastSeenSet)) [[unlikely]]
        return ImportDiagnosed(port, forceFifo, txIndex, rxIndex, modeIndex);
    return ImportSettings(port, forceFifo, txIndex, rxIndex, modeIndex);
}
