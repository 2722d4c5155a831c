/* The names by which tools show the store's properties: each identifier's
   name without its prefix, so that output reads "RxFifo" rather than
   0x58C0004A. Listed by the kind of object that carries them, in the order
   in which tools list them.

   Each list is the initializer of an array of PropertyIdName. C++ has the
   arrays here; in C the identifiers are objects, which only an array of
   automatic storage may be initialized from, so a C program declares its
   own: `const PropertyIdName names[] = {SK_PORT_PROPERTY_NAMES};`. */
#pragma once

#include "serialkiv/identifiers.h"

#ifdef __cplusplus
#include <cstddef>
#endif

typedef struct PropertyIdName {
    PropertyId id;
    const char* name;
} PropertyIdName;

#define SK_PORT_PROPERTY_NAMES                                                                            \
    {PropPortName, "PortName"}, {PropStandard, "Standard"}, {PropPortNumberText, "PortNumberText"},      \
        {PropTransceiverMode, "TransceiverMode"}, {PropForceFifoEnable, "ForceFifoEnable"},              \
        {PropRxFifo, "RxFifo"}, {PropFifoRxMin, "FifoRxMin"}, {PropFifoRxMax, "FifoRxMax"},              \
        {PropFifoRxDefault, "FifoRxDefault"}, {PropTxFifo, "TxFifo"}, {PropFifoTxMin, "FifoTxMin"},      \
        {PropFifoTxMax, "FifoTxMax"}, {PropFifoTxDefault, "FifoTxDefault"}

#define SK_BOARD_PROPERTY_NAMES                                                                           \
    {PropBoardName, "BoardName"}, {PropBoardIdentity, "BoardIdentity"}, {PropBoardStandard, "BoardStandard"}, \
        {PropIsolation, "Isolation"}, {PropBusType, "BusType"}, {PropSerialNumber, "SerialNumber"},       \
        {PropSlotNumber, "SlotNumber"}, {PropNumberOfPorts, "NumberOfPorts"}

/* Reference arrays, on objects of any class. */
#define SK_REFERENCE_ARRAY_NAMES {RefChildren, "Children"}, {RefParents, "Parents"}

#ifdef __cplusplus
inline constexpr PropertyIdName kPortPropertyNames[] = {SK_PORT_PROPERTY_NAMES};
inline constexpr PropertyIdName kBoardPropertyNames[] = {SK_BOARD_PROPERTY_NAMES};
inline constexpr PropertyIdName kReferenceArrayNames[] = {SK_REFERENCE_ARRAY_NAMES};

namespace property_names_detail {
template <std::size_t Count>
inline const char* NameIn(const PropertyIdName (&names)[Count], PropertyId id) {
    for (const PropertyIdName& named : names)
        if (named.id == id) return named.name;
    return nullptr;
}
}  // namespace property_names_detail

// The name of a property or reference array, or null for one without.
inline const char* PropertyNameOf(PropertyId id) {
    using property_names_detail::NameIn;
    if (const char* name = NameIn(kPortPropertyNames, id)) return name;
    if (const char* name = NameIn(kBoardPropertyNames, id)) return name;
    return NameIn(kReferenceArrayNames, id);
}
#endif
