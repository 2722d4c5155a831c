// The fields of a port record.
#pragma once

#include "inventory/record_fields.h"

// Publication writes the published rows in this order; the driver is asked
// in the order of the read column, and after these the port's two texts
// that only decide its board (kPortBusType, kPortBoardName).
inline constexpr RecordField<PortRecord> kPortFields[] = {
    // attribute                   record member                  read       published as
    {kNotFromDriver,               &PortRecord::Name,             kNotRead,  PropPortName},
    {&kAttributeForceFifoEnable,   &PortRecord::ForceFifoEnable,  1,         PropForceFifoEnable},
    {&kAttributeFifoRxMin,         &PortRecord::FifoRxMin,        2,         PropFifoRxMin},
    {&kAttributeFifoRxMax,         &PortRecord::FifoRxMax,        3,         PropFifoRxMax},
    {&kAttributeFifoRxDefault,     &PortRecord::FifoRxDefault,    4,         PropFifoRxDefault},
    {&kAttributeRxFifo,            &PortRecord::RxFIFO,           5,         PropRxFifo},
    {&kAttributeFifoTxMin,         &PortRecord::FifoTxMin,        6,         PropFifoTxMin},
    {&kAttributeFifoTxMax,         &PortRecord::FifoTxMax,        7,         PropFifoTxMax},
    {&kAttributeFifoTxDefault,     &PortRecord::FifoTxDefault,    8,         PropFifoTxDefault},
    {&kAttributeTxFifo,            &PortRecord::TxFIFO,           9,         PropTxFifo},
    {&kAttributeTransceiverMode,   &PortRecord::TransceiverMode,  10,        PropTransceiverMode},
    {&kAttributeMaxBaudRate,       &PortRecord::MaxBaudRate,      11,        kNotPublished},
    {&kAttributeStandard,          &PortRecord::Standard,         12,        PropStandard},
    {&kAttributePortNumberText,    &PortRecord::PortNumberText,   13,        PropPortNumberText},
};
static_assert(FieldsAreSound(kPortFields, SK_ATTRIBUTE_OF_PORT, SK_ASKED_OF_EVERY_PORT));

// The two texts that a port reports only to decide its board; read after
// the port's own fields and kept outside its record. Each is its request's
// name field and its stand-in, both taken from the catalog entry when the
// module is compiled.
struct PortBoardText {
    RequestName name;
    const char* missing;
};

constexpr PortBoardText PortBoardTextOf(const DriverAttribute& attribute) {
    return {RequestNameOf(attribute), attribute.unansweredText};
}

inline constexpr PortBoardText kPortBusType = PortBoardTextOf(kAttributeBusType);
inline constexpr PortBoardText kPortBoardName = PortBoardTextOf(kAttributeBoardName);

// The UART type, which only the settings import asks for, to choose the FIFO
// levels it writes; no detection reads it.
inline constexpr auto kPortUartTypeAttribute = BareNameOf<kAttributeUartType>();
