#include "store_file.h"

#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "json_input.h"
#include "shown_text.h"
#include "safe_output.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/status_names.h"
#include "text_encoding.h"

namespace memstore {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// FileReader accepts exactly this format and version, so changing either makes files saved earlier
// unreadable.
constexpr const char* kFormat = "serialkiv-memstore";
constexpr int kVersion = 1;

std::string PropertyText(PropertyId property) {
    char text[SERIALKIV_HEX_TEXT_SIZE];
    // ParsePropertyText must be able to read this form back, or a saved file would not load.
    return SerialKivHexText(property, text);
}

// Takes exactly 0x or 0X and eight hexadecimal digits in either case, so one property can be
// spelled in several ways; ReadObject relies on the number, not the text, to find repeats.
std::optional<PropertyId> ParsePropertyText(const std::string& text) {
    if (text.size() != 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
    PropertyId property = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "0x58C00045" goes through 0x5, 0x58
        // and 0x58C to 0x58C00045.
        property = property << 4 | static_cast<PropertyId>(digit);
    }
    return property;
}

// ---- Saving ----

OrderedJson ValueJson(const PropertyValue& value, const std::string& path, const ObjectId& id, PropertyId property) {
    if (const U32* u32 = std::get_if<U32>(&value)) return *u32;
    if (const I32* i32 = std::get_if<I32>(&value)) return *i32;
    // The two number types have returned by now, so the variant must hold text.
    const std::optional<std::string> text = Utf8FromUtf16(std::get<std::u16string>(value));
    if (!text) {
        throw StoreFileError(path + ": object " + ObjectIdText(id) + ", property " + PropertyText(property) +
                             ": the text is not well-formed UTF-16 and cannot be saved");
    }
    return *text;
}

OrderedJson StoreJson(const MemoryStore& store, const std::string& path) {
    OrderedJson objects = OrderedJson::array();
    for (const ObjectId& id : store.ObjectIds()) {
        // Values and reference arrays are gathered in one map so that they come out mixed, in
        // order of property number; the ordered JSON object then keeps that order.
        std::map<PropertyId, OrderedJson> properties;
        for (const auto& [property, value] : store.Values(id)) properties[property] = ValueJson(value, path, id, property);
        for (const auto& [array, listed] : store.ReferenceArrays(id)) {
            // An array that was set but is empty is left out. After loading, References gives an
            // empty list for it all the same, but ReferenceArrays no longer names it.
            if (listed.empty()) continue;
            OrderedJson ids = OrderedJson::array();
            for (const ObjectId& entry : listed) ids.push_back(ObjectIdText(entry));
            properties[array] = std::move(ids);
        }
        OrderedJson object;
        object["id"] = ObjectIdText(id);
        object["class"] = ObjectIdText(store.ClassOf(id));
        object["properties"] = OrderedJson::object();
        for (auto& [property, value] : properties) object["properties"][PropertyText(property)] = std::move(value);
        objects.push_back(std::move(object));
    }
    OrderedJson root;
    root["format"] = kFormat;
    root["version"] = kVersion;
    // Removed objects are not saved, so the counter has to be: if objects 1 to 3 were made and 3
    // was removed, the loaded store goes on with 4 and does not give out 3 again.
    root["nextObjectNumber"] = store.NextObjectNumber();
    root["objects"] = std::move(objects);
    return root;
}

// ---- Loading ----

struct LoadedObject {
    ObjectId id;
    ObjectId classId;
    // A property number is in at most one of the two maps, and each value already has the type
    // that its number asks for.
    std::map<PropertyId, PropertyValue> values;
    std::map<PropertyId, std::vector<ObjectId>> arrays;
};

struct LoadedStore {
    // Stays 1 when the file does not give the number.
    U32 nextObjectNumber = 1;
    std::vector<LoadedObject> objects;
};

// Reads the parsed file; every complaint names the file and the place as a
// JSON pointer ("/objects/2/properties/0x58C00045").
class FileReader {
public:
    explicit FileReader(const std::string& path) : path_(path) {}

    LoadedStore Read(const Json& root) const {
        Expect(root.is_object(), "", "the file must hold one JSON object");
        // Unknown members are refused before missing ones are looked for, so a misspelled name is
        // reported as itself.
        Allow(root, "", {"format", "version", "nextObjectNumber", "objects"});
        const Json& format = Member(root, "", "format");
        Expect(format.is_string() && format.get<std::string>() == kFormat, "/format",
               std::string("must be \"") + kFormat + "\"");
        const Json& version = Member(root, "", "version");
        // A whole number is required: 1 passes, while 1.0 is parsed as a floating-point number and
        // refused.
        Expect(version.is_number_integer() && version.get<std::int64_t>() == kVersion, "/version",
               "must be " + std::to_string(kVersion));
        LoadedStore loaded;
        if (root.contains("nextObjectNumber")) {
            loaded.nextObjectNumber = ReadU32(root["nextObjectNumber"], "/nextObjectNumber");
        }
        const Json& objects = Member(root, "", "objects");
        Expect(objects.is_array(), "/objects", "must be an array of objects");
        std::map<ObjectId, std::string, ObjectIdLess> seen;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const std::string place = "/objects/" + std::to_string(i);
            LoadedObject object = ReadObject(objects[i], place);
            // emplace leaves an existing entry alone, so for a repeated identifier `earlier` is
            // the place of its first use, which the message names.
            const auto [earlier, fresh] = seen.emplace(object.id, place);
            Expect(fresh, place + "/id", "the identifier " + ObjectIdText(object.id) + " is used by " + earlier->second + " already");
            loaded.objects.push_back(std::move(object));
        }
        return loaded;
    }

    [[noreturn]] void Fail(const std::string& place, const std::string& what) const {
        // The empty pointer stands for the root, which has no path to print.
        jsontext::FailAt(path_, place.empty() ? "top level" : place, what);
    }

private:
    // The arguments are built before the condition is looked at, so the expression for `what` must
    // be valid for good input too.
    void Expect(bool condition, const std::string& place, const std::string& what) const {
        if (!condition) Fail(place, what);
    }

    const Json& Member(const Json& object, const std::string& place, const char* name) const {
        // The check must come first: operator[] on a constant JSON object has no defined result
        // for a missing key. The reference returned points into the parsed file and lives only as
        // long as it.
        Expect(object.contains(name), place, std::string("the member \"") + name + "\" is missing");
        return object[name];
    }

    void Allow(const Json& object, const std::string& place, std::initializer_list<const char*> names) const {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (const char* name : names) known = known || key == name;
            Expect(known, place, "unknown member \"" + jsontext::ShownPrefix(key) + "\"");
        }
    }

    U32 ReadU32(const Json& value, const std::string& place) const {
        // The parser stores a whole number without a minus sign as unsigned, so this refuses -1
        // and 1.0 by their kind and 4294967296 by its size.
        Expect(value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<U32>::max(), place,
               "must be a whole number from 0 to 4294967295, not " + jsontext::ShortJson(value));
        return static_cast<U32>(value.get<std::uint64_t>());
    }

    I32 ReadI32(const Json& value, const std::string& place) const {
        bool fits = false;
        // Non-negative numbers arrive as unsigned and negative ones as signed, so each kind needs
        // only its own limit checked: 2147483648 fails the first, -2147483649 the second, and a
        // fraction leaves `fits` false.
        if (value.is_number_unsigned()) {
            fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<I32>::max());
        } else if (value.is_number_integer()) {
            fits = value.get<std::int64_t>() >= std::numeric_limits<I32>::min();
        }
        Expect(fits, place, "must be a whole number from -2147483648 to 2147483647, not " + jsontext::ShortJson(value));
        return static_cast<I32>(value.get<std::int64_t>());
    }

    ObjectId ReadId(const Json& value, const std::string& place) const {
        std::optional<ObjectId> id;
        // A value that is not a string leaves `id` empty, so it gets the same message as a
        // malformed identifier.
        if (value.is_string()) id = ParseObjectIdText(value.get<std::string>());
        Expect(id.has_value(), place, "must be an identifier {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, not " + jsontext::ShortJson(value));
        return *id;
    }

    LoadedObject ReadObject(const Json& object, const std::string& place) const {
        Expect(object.is_object(), place, "must be an object with \"id\", \"class\" and \"properties\"");
        Allow(object, place, {"id", "class", "properties"});
        LoadedObject loaded{ReadId(Member(object, place, "id"), place + "/id"),
                            ReadId(Member(object, place, "class"), place + "/class"), {}, {}};
        if (!object.contains("properties")) return loaded;
        const Json& properties = object["properties"];
        Expect(properties.is_object(), place + "/properties", "must be an object of property numbers and values");
        for (const auto& [key, value] : properties.items()) {
            const std::string at = place + "/properties/" + jsontext::ShownPrefix(key);
            const std::optional<PropertyId> property = ParsePropertyText(key);
            Expect(property.has_value(), at, "a property is named by 0x and eight hexadecimal digits");
            Expect(!loaded.values.count(*property) && !loaded.arrays.count(*property), at, "the property is listed twice");
            ReadProperty(*property, value, at, loaded);
        }
        return loaded;
    }

    void ReadProperty(PropertyId property, const Json& value, const std::string& at, LoadedObject& loaded) const {
        switch (TypeOfProperty(property)) {
            case PropertyType::Unsigned32: loaded.values[property] = ReadU32(value, at); return;
            case PropertyType::Signed32: loaded.values[property] = ReadI32(value, at); return;
            case PropertyType::Text: {
                Expect(value.is_string(), at, "a text property needs a string, not " + jsontext::ShortJson(value));
                const std::optional<std::u16string> text = Utf16FromUtf8(value.get<std::string>());
                Expect(text.has_value(), at, "the text is not well-formed UTF-8");
                loaded.values[property] = *text;
                return;
            }
            case PropertyType::References: {
                Expect(value.is_array(), at, "a reference array needs an array of identifiers, not " + jsontext::ShortJson(value));
                std::vector<ObjectId>& listed = loaded.arrays[property];
                for (std::size_t i = 0; i < value.size(); ++i) listed.push_back(ReadId(value[i], at + "/" + std::to_string(i)));
                return;
            }
            default: break;
        }
        char message[96];
        std::snprintf(message, sizeof message,
                      "the top byte 0x%02X names no value type (0x%02X U32, 0x%02X I32, 0x%02X text, 0x%02X references)",
                      static_cast<unsigned>(SK_PROPERTY_TYPE_OF(property)), SK_PROPERTY_TYPE_U32, SK_PROPERTY_TYPE_I32,
                      SK_PROPERTY_TYPE_TEXT, SK_PROPERTY_TYPE_REFERENCES);
        Fail(at, message);
    }

    std::string path_;
};

using ReferenceArrays = std::map<PropertyId, std::vector<ObjectId>>;

// Every object that a reference array names is in the file, and parents
// and children agree: a child lists a parent exactly when that parent lists
// the child. `arraysOf(i)` gives the reference arrays of object `ids[i]`;
// `fail` names the place of the first entry that breaks this.
template <class ArraysOf, class Fail>
void CheckReferences(const std::vector<ObjectId>& ids, const ArraysOf& arraysOf, const Fail& fail) {
    std::map<ObjectId, std::size_t, ObjectIdLess> position;
    std::vector<ReferenceArrays> arrays;  // fetched once each: a store hands out copies
    arrays.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The identifiers must be unique, or a later one would be dropped here and its references
        // checked against the first. ReadObject's caller and the store both see to that.
        position.emplace(ids[i], i);
        arrays.push_back(arraysOf(i));
    }
    // True when the array of the object at that index holds the identifier; an array that was
    // never set lists nothing.
    const auto lists = [&](std::size_t object, PropertyId array, const ObjectId& id) {
        const auto found = arrays[object].find(array);
        if (found == arrays[object].end()) return false;
        for (const ObjectId& entry : found->second)
            if (SameObjectId(entry, id)) return true;
        return false;
    };
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (const auto& [array, listed] : arrays[i]) {
            for (std::size_t k = 0; k < listed.size(); ++k) {
                const std::string place = "/objects/" + std::to_string(i) + "/properties/" + PropertyText(array) + "/" + std::to_string(k);
                const auto other = position.find(listed[k]);
                // `fail` must not return: the lines below use `other`, which points at no entry
                // here. Both callers pass a function that throws.
                if (other == position.end()) fail(place, "names " + ObjectIdText(listed[k]) + ", which is no object of the store");
                // If object 0 lists object 2 as a child, object 2 must list object 0 as a parent;
                // the next check is the same from the parent's side. Entries of other arrays only
                // have to name an object of the store.
                if (array == RefChildren && !lists(other->second, RefParents, ids[i]))
                    fail(place, "the child " + ObjectIdText(listed[k]) + " does not list this object among its parents (" +
                                    PropertyText(RefParents) + ")");
                if (array == RefParents && !lists(other->second, RefChildren, ids[i]))
                    fail(place, "the parent " + ObjectIdText(listed[k]) + " does not list this object among its children (" +
                                    PropertyText(RefChildren) + ")");
            }
        }
    }
}

fileio::FileLock TakeLock(const std::string& path) {
    try {
        return fileio::FileLock(path + ".lock");
    } catch (const fileio::FileWriteError& failed) {
        throw StoreFileError(failed.what());
    }
}

}  // namespace

void SaveStoreFile(const MemoryStore& store, const std::string& path, const std::vector<std::string>& inputs) {
    // A file that the next run would refuse is not written.
    const std::vector<ObjectId> ids = store.ObjectIds();
    const auto arraysOf = [&](std::size_t i) { return store.ReferenceArrays(ids[i]); };
    CheckReferences(ids, arraysOf, [&](const std::string& place, const std::string& what) {
        throw StoreFileError(path + ": not saved: the store breaks its references at " + place + ": " + what);
    });
    const std::string text = StoreJson(store, path).dump(2) + "\n";
    try {
        fileio::ReplaceFileSafely(path, text, inputs);
    } catch (const fileio::FileWriteError& failed) {
        throw StoreFileError(failed.what());
    }
}

void LoadStoreFile(MemoryStore& store, const std::string& path) {
    // Counts only objects still in the store; one whose objects were all removed passes.
    if (!store.ObjectIds().empty()) throw StoreFileError(path + ": cannot load into a store that holds objects");
    LoadedStore loaded;
    try {
        const nlohmann::json root = jsontext::ParseStrictJson(jsontext::ReadInputFile(path), path, /*comments=*/false);
        loaded = FileReader(path).Read(root);
        std::vector<ObjectId> ids;
        for (const LoadedObject& object : loaded.objects) ids.push_back(object.id);
        // The explicit return type hands out a reference, so the arrays are copied once, inside
        // CheckReferences, and not twice.
        const auto arraysOf = [&](std::size_t i) -> const ReferenceArrays& { return loaded.objects[i].arrays; };
        CheckReferences(ids, arraysOf, [&](const std::string& place, const std::string& what) { jsontext::FailAt(path, place, what); });
    } catch (const jsontext::JsonInputError& bad) {
        // The message already names the file and the place, so it is passed on unchanged.
        throw StoreFileError(bad.what());
    }
    // Faults in the file itself have been found by now, before the store is changed.
    for (const LoadedObject& object : loaded.objects) {
        // Can fail even after the check at the top, because identifiers of removed objects stay
        // taken.
        if (!store.AddObjectWithId(object.id, object.classId)) {
            throw StoreFileError(path + ": the store already had an object " + ObjectIdText(object.id));
        }
        // The result needs no check: ReadProperty chose the value's type by the same
        // TypeOfProperty that SetValue tests.
        for (const auto& [property, value] : object.values) store.SetValue(object.id, property, value);
        for (const auto& [array, listed] : object.arrays) store.SetReferences(object.id, array, listed);
    }
    // Adding objects under given identifiers does not move the counter, so it is set here. A
    // number already in use does no harm, as CreateObject skips it.
    store.SetNextObjectNumber(loaded.nextObjectNumber);
}

// The member is initialised before the body runs, so leftovers are removed only while the lock is
// held, and not at all if taking it throws.
StoreFileLock::StoreFileLock(const std::string& path) : lock_(TakeLock(path)) {
    fileio::RemoveLeftoverTemporaries(path);
}

}  // namespace memstore
