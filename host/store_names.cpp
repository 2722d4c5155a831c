/*
 * Translates between the store's numbers and identifiers and the names that output shows. One
 * ordered table of properties serves the listing, the lookup by number and the lookup by name, so
 * a new entry there takes effect in all three. Classes and interfaces go through NameOf with short
 * lists of their own. What has no name is shown by its number or identifier, so a lookup for
 * output does not fail.
 */
#include "store_names.h"

#include <cstdio>

#include "object_id_text.h"
#include "serialkiv/identifiers.h"

namespace {

// Holds a reference, not a copy, so it may not outlive the identifier it was made from. The lists
// below exist for the length of one NameOf call.
struct NamedId {
    const ObjectId& id;
    const char* name;
};

// Compares one by one and takes the first match; an identifier not in the list comes back as its
// own text.
std::string NameOf(const ObjectId& id, std::initializer_list<NamedId> names) {
    for (const NamedId& named : names)
        if (SameObjectId(named.id, id)) return named.name;
    return memstore::ObjectIdText(id);
}

}  // namespace

const std::vector<NamedProperty>& NamedProperties() {
    // Built at the first call and kept for the rest of the run, so callers may hold the returned
    // reference. The order of the entries is the order of output.
    static const std::vector<NamedProperty> properties = {
        {PropPortName, "PortName", PropertyOwner::Port},
        {PropStandard, "Standard", PropertyOwner::Port},
        {PropPortNumberText, "PortNumberText", PropertyOwner::Port},
        {PropTransceiverMode, "TransceiverMode", PropertyOwner::Port},
        {PropForceFifoEnable, "ForceFifoEnable", PropertyOwner::Port},
        {PropRxFifo, "RxFifo", PropertyOwner::Port},
        {PropFifoRxMin, "FifoRxMin", PropertyOwner::Port},
        {PropFifoRxMax, "FifoRxMax", PropertyOwner::Port},
        {PropFifoRxDefault, "FifoRxDefault", PropertyOwner::Port},
        {PropTxFifo, "TxFifo", PropertyOwner::Port},
        {PropFifoTxMin, "FifoTxMin", PropertyOwner::Port},
        {PropFifoTxMax, "FifoTxMax", PropertyOwner::Port},
        {PropFifoTxDefault, "FifoTxDefault", PropertyOwner::Port},
        {PropBoardName, "BoardName", PropertyOwner::Board},
        {PropBoardIdentity, "BoardIdentity", PropertyOwner::Board},
        {PropBoardStandard, "BoardStandard", PropertyOwner::Board},
        {PropIsolation, "Isolation", PropertyOwner::Board},
        {PropBusType, "BusType", PropertyOwner::Board},
        {PropSerialNumber, "SerialNumber", PropertyOwner::Board},
        {PropSlotNumber, "SlotNumber", PropertyOwner::Board},
        {PropNumberOfPorts, "NumberOfPorts", PropertyOwner::Board},
        {RefChildren, "Children", PropertyOwner::Any},
        {RefParents, "Parents", PropertyOwner::Any},
    };
    return properties;
}

std::string PropertyName(PropertyId property) {
    for (const NamedProperty& named : NamedProperties())
        if (named.id == property) return named.name;
    // Ten characters and the closing zero, for a number that no entry names.
    char number[11];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(property));
    return number;
}

// The name must match exactly, case included. With Port or Board as owner, "Children" and
// "Parents" are not found, because their entries belong to Any; passing Any searches the whole
// table.
std::optional<PropertyId> PropertyNamed(const std::string& name, PropertyOwner owner) {
    for (const NamedProperty& named : NamedProperties())
        if (name == named.name && (owner == PropertyOwner::Any || named.owner == owner)) return named.id;
    return std::nullopt;
}

// A class outside these four is shown as its identifier, so an unfamiliar object can still be told
// apart.
std::string ClassName(const ObjectId& classId) {
    return NameOf(classId, {{PortClassId, "port"}, {BoardClassId, "board"}, {kParentClassId, "parent"}, {ExpertClassId, "expert"}});
}

std::string InterfaceName(const ObjectId& iid) {
    return NameOf(iid, {{IID_IcwzUnknown, "IUnknown"},
                        {IID_IcwzFastStorage, "IcwzFastStorage"},
                        {IID_IcwzResourceExpert, "IcwzResourceExpert"},
                        {IID_IcwzResourceExpert4, "IcwzResourceExpert4"}});
}
