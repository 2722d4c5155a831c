/*
 * Compares two stores by what their objects contain, since the same board or port may have another
 * object identifier in each. ObjectsOf reads one kind of object out of a store into a flat list of
 * keys and named values. Compare pairs two such lists by key and passes each difference to a
 * callback. DiffStores runs this for boards, ports and the remaining objects in turn, and its
 * callbacks turn the results into entries of the Difference.
 */
#include "store_diff.h"

#include <algorithm>
#include <map>

#include "object_id_text.h"
#include "property_values.h"
#include "serialkiv/identifiers.h"
#include "store_names.h"
#include "value_changes.h"

namespace hostdiff {
namespace {

using memstore::MemoryStore;
using memstore::PropertyValue;

constexpr U32 kNotReported = SK_ATTRIBUTE_NOT_REPORTED;

enum class ObjectKind { Port, Board, Other };

struct StoreObject {
    ObjectKind kind = ObjectKind::Other;
    std::string key;  // the port's name, the board's identity text, or the class of another object
    std::string described;
    NamedValues values;
};

// A class that is neither port nor board falls to Other, so every object of a store belongs to
// exactly one of the three comparisons.
ObjectKind KindOf(const ObjectId& classId) {
    if (SameObjectId(classId, PortClassId)) return ObjectKind::Port;
    if (SameObjectId(classId, BoardClassId)) return ObjectKind::Board;
    return ObjectKind::Other;
}

// A property that is missing and one that holds a number both give an empty string. Callers using
// the result as a key cannot tell these from a text that is really empty.
std::string TextOf(const MemoryStore& store, const ObjectId& id, PropertyId property) {
    const std::optional<PropertyValue> value = store.Value(id, property);
    const std::u16string* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
    return text ? Utf8Text(*text) : std::string();
}

// How an object is named where a reference array lists it, so that arrays
// compare alike across stores whose objects have other identifiers.
std::string Described(const MemoryStore& store, const ObjectId& id) {
    switch (KindOf(store.ClassOf(id))) {
        case ObjectKind::Port: return "port " + TextOf(store, id, PropPortName);
        case ObjectKind::Board: return "board " + TextOf(store, id, PropBoardIdentity);
        case ObjectKind::Other: break;
    }
    // For other objects the identifier is part of the name, so two lists agree on such an entry
    // only when its identifier is the same too.
    return ClassName(store.ClassOf(id)) + " " + memstore::ObjectIdText(id);
}

// The last line takes whatever is neither U32 nor I32 to be UTF-16 text; std::get throws on
// anything else. A further alternative in PropertyValue needs its own branch above it.
Value ValueOf(const PropertyValue& value) {
    if (const U32* u32 = std::get_if<U32>(&value)) return Value{Value::Kind::Number, *u32, 0, {}, {}};
    if (const I32* i32 = std::get_if<I32>(&value)) return Value{Value::Kind::Signed, 0, *i32, {}, {}};
    return Value{Value::Kind::Text, 0, 0, Utf8Text(std::get<std::u16string>(value)), {}};
}

// Named properties in the order the tools list them, then the others by number.
std::size_t ListingRank(PropertyId property) {
    const std::vector<NamedProperty>& named = NamedProperties();
    for (std::size_t i = 0; i < named.size(); ++i)
        if (named[i].id == property) return i;
    // Starting after the last index keeps unnamed properties behind all named ones. With 3 named
    // properties the ranks 0 to 2 are taken, and unnamed property 7 gets 3 + 7 = 10.
    return named.size() + property;
}

NamedValues ValuesOf(const MemoryStore& store, const ObjectId& id) {
    // Sorting by rank merges plain properties and reference arrays into one listing order. A
    // multimap keeps both entries should a property and an array have the same rank, the property
    // first because it is inserted first.
    std::multimap<std::size_t, std::pair<std::string, Value>> ranked;
    for (const auto& [property, value] : store.Values(id))
        ranked.emplace(ListingRank(property), std::pair{PropertyName(property), ValueOf(value)});
    for (const auto& [array, listed] : store.ReferenceArrays(id)) {
        if (listed.empty()) continue;  // as a store file keeps it: an empty array is none
        Value objects{Value::Kind::List, 0, 0, {}, {}};
        // Entries keep the array's order, and Value compares lists element by element, so the same
        // objects in another order make a different value.
        for (const ObjectId& entry : listed) objects.list.push_back(Described(store, entry));
        ranked.emplace(ListingRank(array), std::pair{PropertyName(array), std::move(objects)});
    }
    NamedValues values;
    for (auto& [rank, named] : ranked) values.push_back(std::move(named));
    return values;
}

// The store's objects of one kind, in its order.
std::vector<StoreObject> ObjectsOf(const MemoryStore& store, ObjectKind kind) {
    std::vector<StoreObject> objects;
    for (const ObjectId& id : store.ObjectIds()) {
        if (KindOf(store.ClassOf(id)) != kind) continue;
        // Other objects have their class name as key, so several of one class in a store share a
        // key.
        std::string key = kind == ObjectKind::Port    ? TextOf(store, id, PropPortName)
                          : kind == ObjectKind::Board ? TextOf(store, id, PropBoardIdentity)
                                                      : ClassName(store.ClassOf(id));
        objects.push_back({kind, std::move(key), Described(store, id), ValuesOf(store, id)});
    }
    return objects;
}

// Position i here is position i in `objects`. Compare uses the indexes of the pairing on both, so
// no object may be skipped.
std::vector<std::string> KeysOf(const std::vector<StoreObject>& objects) {
    std::vector<std::string> keys;
    for (const StoreObject& object : objects) keys.push_back(object.key);
    return keys;
}

const Value& Named(const NamedValues& values, const std::string& name) {
    static const Value absent;
    for (const auto& [valueName, value] : values)
        if (valueName == name) return value;
    return absent;
}

bool Reported(const Value& value) { return value.kind == Value::Kind::Number && value.number != kNotReported; }

// A board renamed in place: the same slot and serial number, one of them reported.
bool SamePlace(const StoreObject& a, const StoreObject& b) {
    const Value& slot = Named(a.values, PropertyName(PropSlotNumber));
    const Value& serial = Named(a.values, PropertyName(PropSerialNumber));
    // Without the Reported test, boards that report neither number would all match each other.
    // Testing `a` is enough, as `b` must hold equal values. Slot 2 with an unreported serial
    // number on both sides is a match; both numbers unreported is not.
    return (Reported(slot) || Reported(serial)) && slot == Named(b.values, PropertyName(PropSlotNumber)) &&
           serial == Named(b.values, PropertyName(PropSerialNumber));
}

// Not the opposite of Reported: an absent value is neither reported nor refused.
bool RefusedInStore(const Value& value) { return value.kind == Value::Kind::Number && value.number == kNotReported; }

// A board without the property gets an empty display name, the text of the absent value.
BoardName BoardNameOf(const StoreObject& board) {
    return {board.key, Named(board.values, PropertyName(PropBoardName)).text};
}

// Paired objects of one kind: what `report` makes of each pair that
// differs or is renamed, and of each object on one side only.
template <class Report>
void Compare(const std::vector<StoreObject>& from, const std::vector<StoreObject>& to, bool pairRenamed, const Report& report) {
    Pairing pairing = PairByKey(KeysOf(from), KeysOf(to));
    std::vector<std::size_t> renamed;
    // Runs after the pairing by key, so an exact identity match wins over a shared place.
    // `renamed` holds indexes into `from`, which is how the loop below looks them up.
    if (pairRenamed) renamed = PairRemaining(pairing, [&](std::size_t i, std::size_t j) { return SamePlace(from[i], to[j]); });
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!pairing.ofBefore[i]) {
            report(&from[i], nullptr, false, std::vector<AttributeChange>{});
            continue;
        }
        const StoreObject& other = to[*pairing.ofBefore[i]];
        std::vector<AttributeChange> changes = ValueChanges(from[i].values, other.values, RefusedInStore);
        const bool isRenamed = std::find(renamed.begin(), renamed.end(), i) != renamed.end();
        // Pairs with equal values are dropped here, except renamed ones, which are reported
        // whatever their values.
        if (isRenamed || !changes.empty()) report(&from[i], &other, isRenamed, std::move(changes));
    }
    // Objects of the second store alone come last, in that store's order, which gives the order
    // Difference promises.
    for (std::size_t j = 0; j < to.size(); ++j)
        if (!pairing.afterPaired[j]) report(nullptr, &to[j], false, std::vector<AttributeChange>{});
}

}  // namespace

Difference DiffStores(const MemoryStore& before, const MemoryStore& after) {
    Difference difference;
    difference.kind = InputKind::Stores;
    // The lists are temporaries that live until Compare returns. The callbacks therefore copy what
    // they need and must not keep the object pointers.
    Compare(ObjectsOf(before, ObjectKind::Board), ObjectsOf(after, ObjectKind::Board), true,
            [&](const StoreObject* was, const StoreObject* is, bool renamed, std::vector<AttributeChange> changes) {
                using Kind = BoardDifference::Kind;
                // At least one pointer is set. The null checks come first because `renamed` has a
                // meaning only for a pair.
                const Kind kind = !is ? Kind::Removed : !was ? Kind::Added : renamed ? Kind::Renamed : Kind::Changed;
                difference.boards.push_back({kind, was ? std::optional(BoardNameOf(*was)) : std::nullopt,
                                             is ? std::optional(BoardNameOf(*is)) : std::nullopt, std::move(changes)});
            });
    Compare(ObjectsOf(before, ObjectKind::Port), ObjectsOf(after, ObjectKind::Port), false,
            [&](const StoreObject* was, const StoreObject* is, bool, std::vector<AttributeChange> changes) {
                using Kind = PortDifference::Kind;
                const Kind kind = !is ? Kind::Removed : !was ? Kind::Added : Kind::Changed;
                // Ports are paired by name alone, so when both sides exist their keys are equal
                // and either would do.
                difference.ports.push_back({kind, (was ? was : is)->key, std::nullopt, std::nullopt, std::move(changes)});
            });
    Compare(ObjectsOf(before, ObjectKind::Other), ObjectsOf(after, ObjectKind::Other), false,
            [&](const StoreObject* was, const StoreObject* is, bool, std::vector<AttributeChange> changes) {
                using Kind = ObjectDifference::Kind;
                const Kind kind = !is ? Kind::Removed : !was ? Kind::Added : Kind::Changed;
                // Pairing by class can join objects with different identifiers; the entry then
                // shows the first store's.
                difference.objects.push_back({kind, (was ? was : is)->described, std::move(changes)});
            });
    return difference;
}

}  // namespace hostdiff
