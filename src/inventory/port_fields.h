// The fields of a port record.
#pragma once

#include "inventory/record_fields.h"

// Publication writes the published rows in this order; the driver is asked
// in the order of the read column, and after these the port's two texts
// that only decide its board (kPortBusType, kPortBoardName).
inline constexpr RecordField<PortRecord> kPortFields[] = {
    // attribute        record member                    default        read       published as         apply
    {kNotFromDriver,    &PortRecord::Name,               {},            kNotRead,  PropPortName},
    {"ForceFifoEnable", &PortRecord::ForceFifoEnable,    kNotReported,  1,         PropForceFifoEnable, kApplySends},
    {"FifoRxMin",       &PortRecord::FifoRxMin,          kNotReported,  2,         PropFifoRxMin},
    {"FifoRxMax",       &PortRecord::FifoRxMax,          kNotReported,  3,         PropFifoRxMax},
    {"FifoRxDefault",   &PortRecord::FifoRxDefault,      kNotReported,  4,         PropFifoRxDefault},
    {"RxFIFO",          &PortRecord::RxFIFO,             kNotReported,  5,         PropRxFifo,          kApplySends},
    {"FifoTxMin",       &PortRecord::FifoTxMin,          kNotReported,  6,         PropFifoTxMin},
    {"FifoTxMax",       &PortRecord::FifoTxMax,          kNotReported,  7,         PropFifoTxMax},
    {"FifoTxDefault",   &PortRecord::FifoTxDefault,      kNotReported,  8,         PropFifoTxDefault},
    {"TxFIFO",          &PortRecord::TxFIFO,             kNotReported,  9,         PropTxFifo,          kApplySends},
    {"TransceiverMode", &PortRecord::TransceiverMode,    kNotReported,  10,        PropTransceiverMode, kApplySends},
    {"MaxBaudRate",     &PortRecord::MaxBaudRate,        kNotReported,  11,        kNotPublished},
    {"Standard",        &PortRecord::Standard,           "RS-232",      12,        PropStandard},
    {"VYPortNumber",    &PortRecord::PortNumberText,     "",            13,        PropPortNumberText},
};
static_assert(FieldsAreSound(kPortFields));

// The two texts that a port reports only to decide its board; read after
// the port's own fields and kept outside its record.
struct PortBoardText {
    AttributeNameField attribute;
    const char* missing;
};
inline constexpr const char* kBuiltInName = "Built-In";  // the name of a port on no board
inline constexpr PortBoardText kPortBusType = {"BusType", ""};
inline constexpr PortBoardText kPortBoardName = {"KIV_Name", kBuiltInName};

// The UART type, which only the settings import asks for, to choose the FIFO
// levels it writes; no detection reads it.
inline constexpr char kPortUartTypeAttribute[] = "SerialControllerType";
