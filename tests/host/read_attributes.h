// The attributes that a detection or a settings import reads, in the order
// of a capture's requests, for tests that describe every one of them.
#pragma once

#include <nlohmann/json.hpp>

inline constexpr const char* kReadAttributes[] = {
    "ForceFifoEnable", "FifoRxMin",     "FifoRxMax",    "FifoRxDefault", "RxFIFO",        "FifoTxMin",
    "FifoTxMax",       "FifoTxDefault", "TxFIFO",       "TransceiverMode", "MaxBaudRate", "Standard",
    "VYPortNumber",    "BusType",       "KIV_Name",     "UniqueId",      "SerialNumber",  "NumberOfPorts",
    "SlotNumber",      "ChassisNumber", "Isolation",    "SerialControllerType"};

// Those of them that are texts; the others are U32 attributes.
inline constexpr const char* kReadTextAttributes[] = {"Standard", "VYPortNumber", "BusType", "KIV_Name", "Isolation",
                                                      "SerialControllerType"};

// `given`, and an answer of the right kind for every other read: 2 for a
// U32 attribute, "T" for a text.
inline nlohmann::json EveryReadAnswered(nlohmann::json given) {
    for (const char* name : kReadAttributes)
        if (!given.contains(name)) given[name] = 2;
    for (const char* name : kReadTextAttributes)
        if (given[name] == 2) given[name] = "T";
    return given;
}
