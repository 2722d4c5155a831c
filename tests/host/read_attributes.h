// The attributes that a detection or a settings import reads, in the order
// of a capture's requests, for tests that describe every one of them.
#pragma once

inline constexpr const char* kReadAttributes[] = {
    "ForceFifoEnable", "FifoRxMin",     "FifoRxMax",    "FifoRxDefault", "RxFIFO",        "FifoTxMin",
    "FifoTxMax",       "FifoTxDefault", "TxFIFO",       "TransceiverMode", "MaxBaudRate", "Standard",
    "VYPortNumber",    "BusType",       "KIV_Name",     "UniqueId",      "SerialNumber",  "NumberOfPorts",
    "SlotNumber",      "ChassisNumber", "Isolation",    "SerialControllerType"};

// Those of them that are texts; the others are U32 attributes.
inline constexpr const char* kReadTextAttributes[] = {"Standard", "VYPortNumber", "BusType", "KIV_Name", "Isolation",
                                                      "SerialControllerType"};
