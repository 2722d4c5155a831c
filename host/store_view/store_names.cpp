/*
 * Gives names to property numbers, classes and interfaces, and finds a property's number by its
 * name. The property names come from the shared tables for ports, boards and reference arrays,
 * joined once into a single list that both lookups walk. Whatever has no name falls back to its
 * hexadecimal number or its identifier.
 */
#include "store_names.h"

#include "object_id_text.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/property_names.h"
#include "serialkiv/status_names.h"

namespace {

// Refers to the identifier without copying it, so an entry is good for as long as that identifier
// lives.
struct NamedId {
    const ObjectId& id;
    const char* name;
};

std::string NameOf(const ObjectId& id, std::initializer_list<NamedId> names) {
    for (const NamedId& named : names)
        if (SameObjectId(named.id, id)) return named.name;
    return memstore::ObjectIdText(id);
}

}  // namespace

const std::vector<NamedProperty>& NamedProperties() {
    // The lambda runs once, at the first call, and the list then stays unchanged. Joining ports,
    // boards and arrays in this order sets the order in which output lists properties.
    static const std::vector<NamedProperty> properties = [] {
        std::vector<NamedProperty> named;
        for (const PropertyIdName& port : kPortPropertyNames)
            named.push_back({port.id, port.name, PropertyOwner::Port});
        for (const PropertyIdName& board : kBoardPropertyNames)
            named.push_back({board.id, board.name, PropertyOwner::Board});
        // Reference arrays are not tied to one kind of object. Because of this owner,
        // PropertyNamed finds them when asked for Any, but not when asked for Port or Board.
        for (const PropertyIdName& array : kReferenceArrayNames)
            named.push_back({array.id, array.name, PropertyOwner::Any});
        return named;
    }();
    return properties;
}

std::string PropertyName(PropertyId property) {
    for (const NamedProperty& named : NamedProperties())
        if (named.id == property) return named.name;
    // The returned string is built before this buffer goes away, so the result does not depend on
    // it.
    char number[SERIALKIV_HEX_TEXT_SIZE];
    return SerialKivHexText(property, number);
}

std::optional<PropertyId> PropertyNamed(const std::string& name, PropertyOwner owner) {
    // Case counts in the comparison, and the first entry that fits both name and owner wins.
    for (const NamedProperty& named : NamedProperties())
        if (name == named.name && (owner == PropertyOwner::Any || named.owner == owner)) return named.id;
    return std::nullopt;
}

std::string ClassName(const ObjectId& classId) {
    return NameOf(classId, {{PortClassId, "port"}, {BoardClassId, "board"}, {kParentClassId, "parent"}, {ExpertClassId, "expert"}});
}

std::string InterfaceName(const ObjectId& iid) {
    return NameOf(iid, {{IID_IcwzUnknown, "IUnknown"},
                        {IID_IcwzFastStorage, "IcwzFastStorage"},
                        {IID_IcwzResourceExpert, "IcwzResourceExpert"},
                        {IID_IcwzResourceExpert4, "IcwzResourceExpert4"}});
}
