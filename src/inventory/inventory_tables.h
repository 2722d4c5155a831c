// The module's picture of the serial hardware from the last detection: one
// record per COM number and one per board. Plain zero-filled static data,
// rewritten in place by every detection and read by the queries; no lock.
#pragma once

#include <cstddef>

#include "driver/driver_requests.h"
#include "serialkiv/abi_types.h"
#include "contract/driver_attributes.h"
#include "contract/limits.h"

// The presence map has a byte for every COM number there can be.
inline constexpr unsigned kHighestComNumber = SK_SERIAL_HIGHEST_COM_NUMBER;

// In a U32 field: the driver did not report the attribute.
inline constexpr U32 kNotReported = SK_ATTRIBUTE_NOT_REPORTED;

// The identifier of no object: 16 zero bytes.
inline constexpr ObjectId kNoObject{};

inline bool NamesAnObject(const ObjectId& id) { return !SameObjectId(id, kNoObject); }

struct BoardRecord {
    // The board's object in the store, once publication has written it;
    // kNoObject while the slot holds a board that no detection published.
    ObjectId Id;
    U32 NumberOfPorts;
    U32 ChassisNumber;
    U32 SlotNumber;
    U32 SerialNumber;
    char KIV_Name[SK_SERIAL_TEXT_SIZE];
    char DisplayName[SK_SERIAL_TEXT_SIZE];
    char BusType[SK_SERIAL_TEXT_SIZE];  // upper case, from the port through which the board was first met
    char Standard[SK_SERIAL_TEXT_SIZE];
    char Isolation[SK_SERIAL_TEXT_SIZE];
    U32 UniqueId;
    char IdentityText[SK_SERIAL_TEXT_SIZE];  // UniqueId in lower-case hex, then KIV_Name
};

struct PortRecord {
    char Name[kPortNameSize];  // "COM" and the entry's index; empty for an absent port
    U32 MaxBaudRate;
    U32 ForceFifoEnable;
    U32 FifoRxMin;
    U32 FifoRxMax;
    U32 FifoRxDefault;
    U32 RxFIFO;
    U32 FifoTxMin;
    U32 FifoTxMax;
    U32 FifoTxDefault;
    U32 TxFIFO;
    char Standard[SK_SERIAL_TEXT_SIZE];
    U32 TransceiverMode;
    BoardRecord* Board;  // none for a built-in port
    char PortNumberText[SK_SERIAL_TEXT_SIZE];
    I32 PortNumber;  // the number in PortNumberText from its fifth character on
};

struct BoardTableData {
    BoardRecord Boards[kBoardTableEntries];  // boards 1 to Count in use
    U32 Count;
};

// Indexed by COM number; entry 0 is never written.
extern PortRecord PortTable[kHighestComNumber + 1];
extern BoardTableData BoardTable;
