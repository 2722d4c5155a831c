// Names for the store's property numbers, classes and interfaces, so that
// output shows "RxFifo" rather than 0x58C0004A.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serialkiv/identifiers.h"

// The class of the object that the reference host hangs the boards under:
// the class besides the port class that the component says it is bound to.
inline constexpr ObjectId kParentClassId = {0x70FF49DB, 0x58AD, 0x4728, {0xBF, 0x1A, 0xD4, 0xAB, 0xD5, 0xC7, 0xF8, 0xA8}};

enum class PropertyOwner { Port, Board, Any };

struct NamedProperty {
    PropertyId id;
    const char* name;
    PropertyOwner owner;
};

// Every property the module reads or writes, in the order output lists them.
const std::vector<NamedProperty>& NamedProperties();

// The name, or "0x5AC0000E" for a number without one.
std::string PropertyName(PropertyId property);
// The property of that name among those of `owner` (Any matching every one).
std::optional<PropertyId> PropertyNamed(const std::string& name, PropertyOwner owner);
// "port", "board", "parent", or the braced identifier.
std::string ClassName(const ObjectId& classId);
// "IcwzFastStorage", "IUnknown", or the braced identifier.
std::string InterfaceName(const ObjectId& iid);
