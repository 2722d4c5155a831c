/*
 * Reads a store into a tree of one parent, its boards and their ports, and writes that tree as
 * indented text or as JSON. ReadStoreTree does the sorting: objects that fit nowhere in the tree
 * are kept in lists of their own, so they still appear. The two writers work on the finished tree
 * without the store, and both take the order of properties from ListingOrder. BoardsUnder and
 * FindPortObject search a store directly.
 */
#include "store_tree.h"

#include <algorithm>

#include "object_id_text.h"
#include "property_values.h"
#include "serialkiv/identifiers.h"
#include "store_names.h"
#include "text_encoding.h"

using memstore::ObjectIdText;

namespace {

// Counts the indent too, but not the line break.
constexpr std::size_t kLineWidth = 100;

TreeObject ReadObject(const memstore::MemoryStore& store, const ObjectId& id) {
    return {id, store.ClassOf(id), store.Values(id), store.ReferenceArrays(id)};
}

bool IsClass(const TreeObject& object, const ObjectId& classId) { return SameObjectId(object.classId, classId); }

// Named properties in their listing order, then the others by number;
// `shownInHeader` is left out.
std::vector<PropertyId> ListingOrder(const TreeObject& object, PropertyId shownInHeader) {
    std::vector<PropertyId> order;
    // Walks the table of names and not the object, which gives objects of one kind the same order
    // of properties.
    for (const NamedProperty& named : NamedProperties())
        if (named.id != shownInHeader && (object.values.count(named.id) != 0 || object.arrays.count(named.id) != 0))
            order.push_back(named.id);
    std::vector<PropertyId> others;
    const auto addOther = [&](PropertyId property) {
        // `order` holds the named properties by now, so the search keeps them from being listed a
        // second time.
        if (property != shownInHeader && std::find(order.begin(), order.end(), property) == order.end()) others.push_back(property);
    };
    for (const auto& value : object.values) addOther(value.first);
    for (const auto& array : object.arrays) addOther(array.first);
    std::sort(others.begin(), others.end());
    order.insert(order.end(), others.begin(), others.end());
    return order;
}

// Two identifiers give "[a, b]" and none gives "[]".
std::string ArrayText(const std::vector<ObjectId>& listed) {
    std::string text = "[";
    for (std::size_t i = 0; i < listed.size(); ++i) text += (i == 0 ? "" : ", ") + ObjectIdText(listed[i]);
    return text + "]";
}

// "Name value" items, as many to a line as fit.
std::string PropertyLines(const TreeObject& object, PropertyId shownInHeader, bool withArrays, const std::string& indent) {
    std::string lines, line;
    for (PropertyId property : ListingOrder(object, shownInHeader)) {
        std::string item = PropertyName(property) + " ";
        if (const auto value = object.values.find(property); value != object.values.end()) {
            item += ValueText(value->second);
        } else if (withArrays) {
            // The property is in `arrays` if it is not in `values`, since ListingOrder takes from
            // these two; at() therefore finds it.
            item += ArrayText(object.arrays.at(property));
        } else {
            // Without arrays the property is dropped entirely, name included.
            continue;
        }
        // The 2 is the gap between items. With an indent of 4 and 80 characters in the line, an
        // item of 14 makes exactly 100 and fits; one of 15 starts a new line. An item too long for
        // any line is not cut, and the test for an empty line keeps a blank one from coming before
        // it.
        if (!line.empty() && indent.size() + line.size() + 2 + item.size() > kLineWidth) {
            lines += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : "  ") + item;
    }
    // Writes out the last, partly filled line; an object with nothing to show gives an empty text.
    if (!line.empty()) lines += indent + line + "\n";
    return lines;
}

// The name stands in the heading, so it is left out of the lines below. Those are indented two
// further and omit reference arrays.
std::string PortText(const TreeObject& port, const std::string& indent) {
    return indent + "Port " + PortNameOf(port) + " " + ObjectIdText(port.id) + "\n" +
           PropertyLines(port, PropPortName, false, indent + "  ");
}

nlohmann::ordered_json ObjectJson(const TreeObject& object) {
    nlohmann::ordered_json json;
    json["id"] = ObjectIdText(object.id);
    json["class"] = ObjectIdText(object.classId);
    json["properties"] = nlohmann::ordered_json::object();
    // JSON has no heading that shows a property already, so 0 is passed where a property to leave
    // out would go.
    for (PropertyId property : ListingOrder(object, 0)) {
        if (const auto value = object.values.find(property); value != object.values.end()) {
            json["properties"][PropertyName(property)] = ValueJson(value->second);
        } else {
            nlohmann::ordered_json ids = nlohmann::ordered_json::array();
            for (const ObjectId& id : object.arrays.at(property)) ids.push_back(ObjectIdText(id));
            json["properties"][PropertyName(property)] = std::move(ids);
        }
    }
    return json;
}

nlohmann::ordered_json PortJson(const TreeObject& port) {
    nlohmann::ordered_json json;
    json["name"] = PortNameOf(port);
    // Added after the name, and the JSON type keeps that order: name, id, class, properties.
    json.update(ObjectJson(port));
    return json;
}

}  // namespace

// Gives an empty text for a missing property and for one that holds a number, so callers cannot
// tell these from a text that is empty.
std::string TextValue(const TreeObject& object, PropertyId property) {
    const auto value = object.values.find(property);
    if (value == object.values.end() || !std::holds_alternative<std::u16string>(value->second)) return "";
    return Utf8Text(std::get<std::u16string>(value->second));
}

std::string PortNameOf(const TreeObject& port) { return TextValue(port, PropPortName); }

std::vector<ObjectId> BoardsUnder(const memstore::MemoryStore& store, const ObjectId& parent) {
    std::vector<ObjectId> boards;
    // A reference can name an object that the store does not hold, so Contains is asked before the
    // class. The boards keep the order of the parent's references, which later sets their numbers.
    for (const ObjectId& child : store.References(parent, RefChildren))
        if (store.Contains(child) && SameObjectId(store.ClassOf(child), BoardClassId)) boards.push_back(child);
    return boards;
}

namespace {

char16_t UpperCase(char16_t unit) {
    const bool lowerAscii = unit >= u'a' && unit <= u'z';
    // 0xE9 becomes 0xC9, for example. 0xF7 is the division sign, which has no upper case: 32 below
    // it lies the multiplication sign. 0xFF is outside the range because its capital is not in
    // Latin-1.
    const bool lowerLatin1 = unit >= 0xE0 && unit <= 0xFE && unit != 0xF7;
    return lowerAscii || lowerLatin1 ? static_cast<char16_t>(unit - 0x20) : unit;
}

bool SameWithoutCase(const std::u16string& a, const std::u16string& b) {
    // The sizes are compared first because std::equal is given no end for `b` and would read past
    // a shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return UpperCase(x) == UpperCase(y); });
}

}  // namespace

// An exact match wins wherever it stands. With ports "com1" and "COM1" in the store, a search for
// "COM1" passes the first and returns the second. The name must be valid UTF-8, or nothing is
// found.
std::optional<ObjectId> FindPortObject(const memstore::MemoryStore& store, const std::string& name, NameCase nameCase) {
    const std::optional<std::u16string> wanted = memstore::Utf16FromUtf8(name);
    if (!wanted) return std::nullopt;
    std::optional<ObjectId> otherCase;
    for (const ObjectId& id : store.ObjectIds()) {
        if (!SameObjectId(store.ClassOf(id), PortClassId)) continue;
        const std::optional<memstore::PropertyValue> value = store.Value(id, PropPortName);
        // Points into `value`, which lives for this round of the loop.
        const std::u16string* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
        if (text == nullptr) continue;
        if (*text == *wanted) return id;
        // Remembers the first port that differs in case alone and goes on, as an exact match may
        // still follow.
        if (nameCase == NameCase::Ignored && !otherCase && SameWithoutCase(*text, *wanted)) otherCase = id;
    }
    return otherCase;
}

StoreTree ReadStoreTree(const memstore::MemoryStore& store, const ObjectId& parent, const PortBoardLookup& boardOf) {
    StoreTree tree;
    tree.parent = ReadObject(store, parent);
    // All boards are in place before the first port is read, so a port finds its board whatever
    // the order of the objects in the store.
    for (const ObjectId& board : BoardsUnder(store, parent)) tree.boards.push_back({ReadObject(store, board), {}});
    for (const ObjectId& id : store.ObjectIds()) {
        TreeObject object = ReadObject(store, id);
        const auto shown = std::find_if(tree.boards.begin(), tree.boards.end(),
                                        [&](const TreeBoard& board) { return SameObjectId(board.object.id, id); });
        // The parent and its boards are in the tree already. A board that the parent does not
        // refer to passes this check and ends among the other objects.
        if (SameObjectId(id, parent) || shown != tree.boards.end()) continue;
        if (!IsClass(object, PortClassId)) {
            tree.otherObjects.push_back(std::move(object));
            continue;
        }
        // The store's own references are not asked here; `boardOf` tells the board from the port's
        // name. If it gives no board, or one that is not under this parent, the port goes to the
        // ports on no board.
        const std::optional<ObjectId> boardId = boardOf(PortNameOf(object));
        const auto board = std::find_if(tree.boards.begin(), tree.boards.end(), [&](const TreeBoard& candidate) {
            return boardId && SameObjectId(candidate.object.id, *boardId);
        });
        if (board != tree.boards.end()) {
            board->ports.push_back(std::move(object));
        } else {
            tree.portsOnNoBoard.push_back(std::move(object));
        }
    }
    return tree;
}

std::string StoreTreeText(const StoreTree& tree) {
    // Passes over the list of children, since the boards below show it.
    std::string text = "Parent " + ObjectIdText(tree.parent.id) + "\n" + PropertyLines(tree.parent, RefChildren, false, "  ");
    for (std::size_t i = 0; i < tree.boards.size(); ++i) {
        const TreeBoard& board = tree.boards[i];
        // Numbers start at 1 and follow the order in the tree; StoreTreeJson counts the same way,
        // so the two outputs agree.
        text += "  Board " + std::to_string(i + 1) + " " + ObjectIdText(board.object.id) + " " +
                QuotedText(TextValue(board.object, PropBoardName)) + "\n";
        text += PropertyLines(board.object, PropBoardName, false, "    ");
        for (const TreeObject& port : board.ports) text += PortText(port, "    ");
    }
    // A heading appears when something stands under it. StoreTreeJson writes these lists even when
    // empty, so a script finds the same keys each time.
    if (!tree.portsOnNoBoard.empty()) {
        text += "Ports on no board\n";
        for (const TreeObject& port : tree.portsOnNoBoard) text += PortText(port, "  ");
    }
    if (!tree.otherObjects.empty()) {
        text += "Other objects\n";
        for (const TreeObject& object : tree.otherObjects) {
            text += "  " + ObjectIdText(object.id) + " class " + ClassName(object.classId) + "\n";
            // References are printed here because nothing in the layout shows what these objects
            // belong to.
            text += PropertyLines(object, 0, true, "    ");
        }
    }
    return text;
}

nlohmann::ordered_json StoreTreeJson(const StoreTree& tree) {
    nlohmann::ordered_json json;
    json["parent"] = ObjectJson(tree.parent);
    json["boards"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < tree.boards.size(); ++i) {
        nlohmann::ordered_json board;
        board["number"] = i + 1;
        // Joins the object's own fields to the same JSON object, between "number" and "ports", so
        // a board is not nested one level deeper.
        board.update(ObjectJson(tree.boards[i].object));
        board["ports"] = nlohmann::ordered_json::array();
        for (const TreeObject& port : tree.boards[i].ports) board["ports"].push_back(PortJson(port));
        json["boards"].push_back(std::move(board));
    }
    json["portsOnNoBoard"] = nlohmann::ordered_json::array();
    for (const TreeObject& port : tree.portsOnNoBoard) json["portsOnNoBoard"].push_back(PortJson(port));
    json["otherObjects"] = nlohmann::ordered_json::array();
    for (const TreeObject& object : tree.otherObjects) json["otherObjects"].push_back(ObjectJson(object));
    return json;
}
