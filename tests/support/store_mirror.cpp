/*
 * Compares the in-memory store with the global port and board tables and collects one line of text
 * per mismatch. DifferencesFromInventory owns the list; a Comparison holds references to it and to
 * the store, and ComparePorts and then CompareBoards report through it. Ports are matched from the
 * object side by name, with a count to reveal missing ones, while boards are checked from table to
 * object by Id and then from object back to table by identity text. A mismatch never ends the run,
 * and the store is only read.
 */
#include "support/store_mirror.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

#include "inventory/board_fields.h"
#include "inventory/port_fields.h"
#include "publish/widen_text.h"
#include "serialkiv/identifiers.h"
#include "serialkiv/status_names.h"
#include "support/store_objects.h"

namespace {

using memstore::MemoryStore;
using memstore::PropertyValue;

// The expected text goes through WideFieldText and is copied up to its first zero unit, with each
// unit cast to char16_t so that the result compares with the u16string that the store holds.
std::u16string Widened(const char* text) {
    const WideFieldText wide(text);
    std::u16string widened;
    for (const WideChar* unit = wide.c_str(); *unit != 0; ++unit) widened.push_back(static_cast<char16_t>(*unit));
    return widened;
}

class Comparison {
public:
    Comparison(const MemoryStore& store, std::vector<std::string>& differences)
        : store_(store), differences_(differences) {}

    void Differ(const std::string& what) { differences_.push_back(what); }

    // Value must be the very type the store holds, since get_if does not convert: an expected U32
    // 1 differs from a stored I32 1. A missing property, another type and another value all give
    // the same line.
    template <class Value>
    void Expect(const ObjectId& id, PropertyId property, const Value& expected, const std::string& what) {
        const std::optional<PropertyValue> value = store_.Value(id, property);
        const Value* held = value ? std::get_if<Value>(&*value) : nullptr;
        if (held == nullptr || *held != expected) Differ(what + ": property " + Hex(property) + " differs");
    }
    void ExpectText(const ObjectId& id, PropertyId property, const char* expected, const std::string& what) {
        Expect(id, property, Widened(expected), what);
    }

    std::vector<ObjectId> ObjectsOf(const ObjectId& classId) const { return ::ObjectsOf(store_, classId); }
    bool Lists(const ObjectId& id, PropertyId array, const ObjectId& listed) const {
        const std::vector<ObjectId> entries = store_.References(id, array);
        return std::any_of(entries.begin(), entries.end(), [&](const ObjectId& e) { return SameObjectId(e, listed); });
    }
    // Gives nullopt both for a missing property and for one that holds no text; a text that is
    // present but empty still comes back as a text.
    std::optional<std::u16string> Text(const ObjectId& id, PropertyId property) const {
        const std::optional<PropertyValue> value = store_.Value(id, property);
        const std::u16string* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
        return text ? std::optional(*text) : std::nullopt;
    }

private:
    static std::string Hex(U32 value) {
        char text[SERIALKIV_HEX_TEXT_SIZE];
        return SerialKivHexText(value, text);
    }
    // Both are references, so the store and the list must outlive the Comparison.
    const MemoryStore& store_;
    std::vector<std::string>& differences_;
};

// Every published field of `record` on the object `id`: a number or a text.
template <class Record, std::size_t N>
void ComparePublishedFields(Comparison& compare, const ObjectId& id, const RecordField<Record> (&fields)[N],
                            const Record& record, const std::string& what) {
    for (const RecordField<Record>& field : fields) {
        if (!IsPublished(field)) continue;
        if (IsNumber(field)) {
            // The return type of FieldNumber decides which stored type Expect looks for.
            compare.Expect(id, field.property, FieldNumber(field, record), what);
        } else {
            compare.ExpectText(id, field.property, FieldText(field, record), what);
        }
    }
}

void ComparePorts(Comparison& compare) {
    std::map<std::u16string, const PortRecord*> present;
    for (unsigned com = 1; com <= kHighestComNumber; ++com) {
        // The table is indexed by COM number, and an empty Name marks a number without a port. The
        // map keeps pointers into the table, so the table must not change during the comparison.
        if (PortTable[com].Name[0] != '\0') present[Widened(PortTable[com].Name)] = &PortTable[com];
    }
    const std::vector<ObjectId> objects = compare.ObjectsOf(PortClassId);
    if (objects.size() != present.size())
        compare.Differ(std::to_string(objects.size()) + " port objects for " + std::to_string(present.size()) + " ports");
    std::map<std::u16string, unsigned> seen;
    for (const ObjectId& id : objects) {
        const std::optional<std::u16string> name = compare.Text(id, PropPortName);
        const auto port = name ? present.find(*name) : present.end();
        if (port == present.end()) {
            compare.Differ("a port object named after no present port");
            continue;
        }
        // Equal counts do not prove a match: with COM1 and COM2 present and two objects both named
        // COM1, the counts agree at 2 and only this line tells. Testing for exactly 2 reports a
        // name once, however many objects carry it.
        if (++seen[*name] == 2) compare.Differ(std::string("two port objects for ") + port->second->Name);
        const PortRecord& record = *port->second;
        ComparePublishedFields(compare, id, kPortFields, record, std::string("port object of ") + record.Name);
    }
}

void CompareBoards(Comparison& compare, const MemoryStore& store, const ObjectId& parent) {
    // Boards are numbered from 1 up to and including Count; entry 0 is not read.
    for (U32 number = 1; number <= BoardTable.Count; ++number) {
        const BoardRecord& board = BoardTable.Boards[number];
        const std::string what = "board " + std::to_string(number) + " (" + board.IdentityText + ")";
        // Contains comes first, so that the class is asked only of an object that the store holds.
        if (!store.Contains(board.Id) || !SameObjectId(store.ClassOf(board.Id), BoardClassId)) {
            compare.Differ(what + ": its Id names no board object");
            continue;
        }
        ComparePublishedFields(compare, board.Id, kBoardFields, board, what);
        compare.Expect(board.Id, PropBoardFixedI32Zero, I32{0}, what);
        compare.Expect(board.Id, PropBoardFixedI32One, I32{1}, what);
        compare.Expect(board.Id, PropBoardFixedU32One, U32{1}, what);
        const bool listedByParent = compare.Lists(parent, RefChildren, board.Id);
        const bool listsParent = compare.Lists(board.Id, RefParents, parent);
        // A link in one direction only is told apart: the board alone listing the parent gets the
        // shared kListsParentAlone wording, while a board that does not list the parent gets the
        // line below, whether or not the parent lists it.
        if (listsParent && !listedByParent) compare.Differ(what + ": " + kListsParentAlone);
        if (!listsParent) compare.Differ(what + ": not hung under the parent");
    }
    // Objects of hardware that is gone were removed; two objects with the
    // same identity text may both stay.
    for (const ObjectId& id : compare.ObjectsOf(BoardClassId)) {
        const std::optional<std::u16string> identity = compare.Text(id, PropBoardIdentity);
        bool matches = false;
        // An object without an identity text skips the loop, stays unmatched and is reported.
        for (U32 number = 1; number <= BoardTable.Count && identity && !matches; ++number)
            matches = *identity == Widened(BoardTable.Boards[number].IdentityText);
        if (!matches) compare.Differ("a board object that matches no board");
    }
}

}  // namespace

std::vector<std::string> DifferencesFromInventory(const MemoryStore& store, const ObjectId& parent) {
    std::vector<std::string> differences;
    Comparison compare(store, differences);
    ComparePorts(compare);
    CompareBoards(compare, store, parent);
    return differences;
}
