/* Every serial driver attribute that the module reads or sets: its name,
   whether it is a U32 or a text, whose attribute it is, when the module
   asks for it, what stands in for it when the driver does not answer, and
   whether a host's changes are sent to it. The entries are listed in the
   order in which a detection first asks for them (a port's U32 reads, its
   texts, the board key, then the board's reads that the port's did not
   make), the import's own read last.

   Every attribute is asked of a port's resource name: a board has none of
   its own, and its attributes are those of the first port through which a
   detection met it.

   The module's own table, which the tools read too; it is not installed
   with the public headers, so its layout is no promise to a host. */
#pragma once

#include "serialkiv/abi_types.h"
#include "serialkiv/identifiers.h"

/* What an attribute holds, and so which request reads it. */
#define SK_ATTRIBUTE_NUMBER 1u /* a U32 */
#define SK_ATTRIBUTE_TEXT 2u   /* a text of at most 63 characters */

/* Whose attribute it is: the inventory record that keeps it. */
#define SK_ATTRIBUTE_OF_PORT 1u
#define SK_ATTRIBUTE_OF_BOARD 2u

/* When the module asks for it. */
#define SK_ASKED_OF_EVERY_PORT 1u  /* at detection, of every present port */
#define SK_ASKED_OF_BOARD_PORTS 2u /* at detection, of every port on a board */
#define SK_ASKED_OF_EACH_BOARD 4u  /* at detection, once per board, of its first port */
#define SK_ASKED_BY_IMPORT 8u      /* by the settings import */

typedef struct DriverAttribute {
    const char* name;
    uint8_t kind;     /* SK_ATTRIBUTE_NUMBER or SK_ATTRIBUTE_TEXT */
    uint8_t owners;   /* SK_ATTRIBUTE_OF_PORT, SK_ATTRIBUTE_OF_BOARD, or both */
    uint8_t asked;    /* SK_ASKED_* flags */
    uint8_t hostSets; /* nonzero: a host's changes, and the import, set it */
    /* Nonzero: nothing stands in for it, and a refused read fails the
       operation that asked. */
    uint8_t answerRequired;
    uint32_t unansweredNumber;  /* a U32 attribute's stand-in */
    const char* unansweredText; /* a text attribute's stand-in; null for a U32 */
} DriverAttribute;

/* The board name of a port on no board, which an unanswered "KIV_Name"
   reads as too. */
#define SK_BUILT_IN_BOARD_NAME "Built-In"

#define SK_PORT_SETTING(name, hostSets)                                                                   \
    {name, SK_ATTRIBUTE_NUMBER, SK_ATTRIBUTE_OF_PORT, SK_ASKED_OF_EVERY_PORT, hostSets, 0,               \
     SK_ATTRIBUTE_NOT_REPORTED, 0}

SK_CONSTANT(DriverAttribute, kAttributeForceFifoEnable) = SK_PORT_SETTING("ForceFifoEnable", 1);
SK_CONSTANT(DriverAttribute, kAttributeFifoRxMin) = SK_PORT_SETTING("FifoRxMin", 0);
SK_CONSTANT(DriverAttribute, kAttributeFifoRxMax) = SK_PORT_SETTING("FifoRxMax", 0);
SK_CONSTANT(DriverAttribute, kAttributeFifoRxDefault) = SK_PORT_SETTING("FifoRxDefault", 0);
SK_CONSTANT(DriverAttribute, kAttributeRxFifo) = SK_PORT_SETTING("RxFIFO", 1);
SK_CONSTANT(DriverAttribute, kAttributeFifoTxMin) = SK_PORT_SETTING("FifoTxMin", 0);
SK_CONSTANT(DriverAttribute, kAttributeFifoTxMax) = SK_PORT_SETTING("FifoTxMax", 0);
SK_CONSTANT(DriverAttribute, kAttributeFifoTxDefault) = SK_PORT_SETTING("FifoTxDefault", 0);
SK_CONSTANT(DriverAttribute, kAttributeTxFifo) = SK_PORT_SETTING("TxFIFO", 1);
SK_CONSTANT(DriverAttribute, kAttributeTransceiverMode) = SK_PORT_SETTING("TransceiverMode", 1);
SK_CONSTANT(DriverAttribute, kAttributeMaxBaudRate) = SK_PORT_SETTING("MaxBaudRate", 0);

#undef SK_PORT_SETTING

/* The electrical standard, such as "RS-232" or "RS-485": the port's, and
   the board's from its first port. */
SK_CONSTANT(DriverAttribute, kAttributeStandard) = {
    "Standard", SK_ATTRIBUTE_TEXT, SK_ATTRIBUTE_OF_PORT | SK_ATTRIBUTE_OF_BOARD,
    SK_ASKED_OF_EVERY_PORT | SK_ASKED_OF_EACH_BOARD | SK_ASKED_BY_IMPORT, 0, 0, 0, "RS-232"};
SK_CONSTANT(DriverAttribute, kAttributePortNumberText) = {
    "VYPortNumber", SK_ATTRIBUTE_TEXT, SK_ATTRIBUTE_OF_PORT, SK_ASKED_OF_EVERY_PORT, 0, 0, 0, ""};
/* The bus of the port through which a board is first met becomes the
   board's. */
SK_CONSTANT(DriverAttribute, kAttributeBusType) = {
    "BusType", SK_ATTRIBUTE_TEXT, SK_ATTRIBUTE_OF_BOARD, SK_ASKED_OF_EVERY_PORT, 0, 0, 0, ""};
/* A port that reports SK_BUILT_IN_BOARD_NAME here is on no board. */
SK_CONSTANT(DriverAttribute, kAttributeBoardName) = {
    "KIV_Name", SK_ATTRIBUTE_TEXT, SK_ATTRIBUTE_OF_BOARD, SK_ASKED_OF_EVERY_PORT | SK_ASKED_OF_EACH_BOARD, 0, 0,
    0, SK_BUILT_IN_BOARD_NAME};
/* The key by which ports are grouped into boards. */
SK_CONSTANT(DriverAttribute, kAttributeUniqueId) = {
    "UniqueId", SK_ATTRIBUTE_NUMBER, SK_ATTRIBUTE_OF_BOARD, SK_ASKED_OF_BOARD_PORTS, 0, 1, 0, 0};

#define SK_BOARD_NUMBER(name, unanswered)                                                                  \
    {name, SK_ATTRIBUTE_NUMBER, SK_ATTRIBUTE_OF_BOARD, SK_ASKED_OF_EACH_BOARD, 0, 0, unanswered, 0}

SK_CONSTANT(DriverAttribute, kAttributeSerialNumber) = SK_BOARD_NUMBER("SerialNumber", SK_ATTRIBUTE_NOT_REPORTED);
SK_CONSTANT(DriverAttribute, kAttributeNumberOfPorts) = SK_BOARD_NUMBER("NumberOfPorts", 0);
SK_CONSTANT(DriverAttribute, kAttributeSlotNumber) = SK_BOARD_NUMBER("SlotNumber", SK_ATTRIBUTE_NOT_REPORTED);
SK_CONSTANT(DriverAttribute, kAttributeChassisNumber) = SK_BOARD_NUMBER("ChassisNumber", SK_ATTRIBUTE_NOT_REPORTED);

#undef SK_BOARD_NUMBER

SK_CONSTANT(DriverAttribute, kAttributeIsolation) = {
    "Isolation", SK_ATTRIBUTE_TEXT, SK_ATTRIBUTE_OF_BOARD, SK_ASKED_OF_EACH_BOARD, 0, 0, 0, ""};
/* The UART type, by which the import chooses the FIFO levels it sets. */
SK_CONSTANT(DriverAttribute, kAttributeUartType) = {
    "SerialControllerType", SK_ATTRIBUTE_TEXT, SK_ATTRIBUTE_OF_PORT, SK_ASKED_BY_IMPORT, 0, 1, 0, 0};

/* The whole catalog, in the order above. */
#define SK_DRIVER_ATTRIBUTES                                                                               \
    &kAttributeForceFifoEnable, &kAttributeFifoRxMin, &kAttributeFifoRxMax, &kAttributeFifoRxDefault,    \
        &kAttributeRxFifo, &kAttributeFifoTxMin, &kAttributeFifoTxMax, &kAttributeFifoTxDefault,         \
        &kAttributeTxFifo, &kAttributeTransceiverMode, &kAttributeMaxBaudRate, &kAttributeStandard,      \
        &kAttributePortNumberText, &kAttributeBusType, &kAttributeBoardName, &kAttributeUniqueId,        \
        &kAttributeSerialNumber, &kAttributeNumberOfPorts, &kAttributeSlotNumber,                        \
        &kAttributeChassisNumber, &kAttributeIsolation, &kAttributeUartType

inline constexpr const DriverAttribute* kDriverAttributes[] = {SK_DRIVER_ATTRIBUTES};
#undef SK_DRIVER_ATTRIBUTES
