// The names by which tools show the store's properties: each identifier's
// name without its prefix, so that output reads "RxFifo" rather than
// 0x58C0004A. Listed by the kind of object that carries them, in the order
// in which tools list them.
#pragma once

#include <cstddef>

#include "serialkiv/identifiers.h"

struct PropertyIdName {
    PropertyId id;
    const char* name;
};

inline constexpr PropertyIdName kPortPropertyNames[] = {
    {PropPortName, "PortName"},
    {PropStandard, "Standard"},
    {PropPortNumberText, "PortNumberText"},
    {PropTransceiverMode, "TransceiverMode"},
    {PropForceFifoEnable, "ForceFifoEnable"},
    {PropRxFifo, "RxFifo"},
    {PropFifoRxMin, "FifoRxMin"},
    {PropFifoRxMax, "FifoRxMax"},
    {PropFifoRxDefault, "FifoRxDefault"},
    {PropTxFifo, "TxFifo"},
    {PropFifoTxMin, "FifoTxMin"},
    {PropFifoTxMax, "FifoTxMax"},
    {PropFifoTxDefault, "FifoTxDefault"},
};

inline constexpr PropertyIdName kBoardPropertyNames[] = {
    {PropBoardName, "BoardName"},
    {PropBoardIdentity, "BoardIdentity"},
    {PropBoardStandard, "BoardStandard"},
    {PropIsolation, "Isolation"},
    {PropBusType, "BusType"},
    {PropSerialNumber, "SerialNumber"},
    {PropSlotNumber, "SlotNumber"},
    {PropNumberOfPorts, "NumberOfPorts"},
};

// Reference arrays, on objects of any class.
inline constexpr PropertyIdName kReferenceArrayNames[] = {{RefChildren, "Children"}, {RefParents, "Parents"}};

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
