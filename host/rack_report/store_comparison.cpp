/*
 * Turns the differences between two stores into flat rows of text for a page, and tells whether
 * two stores can belong to the same rack at all. StoreDifferences lets hostdiff::DiffStores do the
 * comparing and then flattens its boards, ports and objects, in that order, into one list.
 * SharesHardware does not use that diff: it collects identity texts or port names from both stores
 * and looks for one in common. Both functions take the stores as const and keep no state between
 * calls.
 */
#include "store_comparison.h"

#include <cstdint>
#include <set>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "change_words.h"
#include "serialkiv/identifiers.h"
#include "store_diff.h"

namespace {

// The U32 a detection writes for an attribute the driver did not report.
constexpr std::uint32_t kNotReported = SK_ATTRIBUTE_NOT_REPORTED;

// The texts of `property` on every object of `classId`.
std::set<std::u16string> TextsOf(const memstore::MemoryStore& store, const ObjectId& classId, PropertyId property) {
    // A set, so a text that several objects hold counts once.
    std::set<std::u16string> texts;
    for (const ObjectId& id : store.ObjectIds()) {
        if (!SameObjectId(store.ClassOf(id), classId)) continue;
        // An object without the property, or with a number in it, adds nothing. The set can
        // therefore be empty although the store holds objects of the class.
        const std::optional<memstore::PropertyValue> value = store.Value(id, property);
        if (value && std::holds_alternative<std::u16string>(*value)) texts.insert(std::get<std::u16string>(*value));
    }
    return texts;
}

// One text in common is enough. An empty set on either side gives false, so SharesHardware has to
// test for empty sets itself where they mean "cannot tell".
bool Meet(const std::set<std::u16string>& one, const std::set<std::u16string>& other) {
    for (const std::u16string& text : one)
        if (other.count(text) != 0) return true;
    return false;
}

// A store value as the page shows it, before the page escapes it.
std::string ValueText(const hostdiff::Value& value) {
    switch (value.kind) {
        case hostdiff::Value::Kind::Absent: return "(none)";
        // The mark for a missing attribute is looked for among unsigned numbers alone; a Signed
        // value is printed as it is.
        case hostdiff::Value::Kind::Number: return value.number == kNotReported ? "not reported" : std::to_string(value.number);
        case hostdiff::Value::Kind::Signed: return std::to_string(value.signedNumber);
        // "(empty)" keeps a text of no characters apart from "(none)", a value that is not there.
        case hostdiff::Value::Kind::Text: return value.text.empty() ? "(empty)" : value.text;
        case hostdiff::Value::Kind::List: return fmt::format("{}", fmt::join(value.list, ", "));
        // Only racks give these two.
        case hostdiff::Value::Kind::Refused:
        case hostdiff::Value::Kind::Flag: break;
    }
    // Reached by the kinds that leave the switch with break; they show as an empty text.
    return {};
}

// One row for each changed value, and none when `changes` is empty. `change` and `subject` are
// repeated in each row, so a row can be read without its neighbours.
void AddChanges(std::vector<StoreDifference>& rows, const std::string& change, const std::string& subject,
                const std::vector<hostdiff::AttributeChange>& changes) {
    for (const hostdiff::AttributeChange& value : changes) {
        // The note goes behind the value's name and leaves the before and after columns to the
        // values themselves.
        const char* refusal = value.RefusalAppeared() ? " (the driver no longer reports it)"
                              : value.RefusalWent()   ? " (the driver reports it now)"
                                                      : "";
        rows.push_back({change, subject, value.name + refusal, ValueText(value.before), ValueText(value.after)});
    }
}

// A board, port or object that one side alone has gets a row of its own;
// a renamed board one for its identity text; then a row for each value.
void AddBoards(std::vector<StoreDifference>& rows, const std::vector<hostdiff::BoardDifference>& boards) {
    for (const hostdiff::BoardDifference& board : boards) {
        const std::string change = std::string("board ") + hostdiff::ChangeWord(board.kind);
        // The new name wins where both sides have one, so a renamed board is listed under its
        // present name. `before` is read when `after` is empty, so a difference must hold at least
        // one of them.
        const hostdiff::BoardName& name = board.after ? *board.after : *board.before;
        if (board.kind != hostdiff::BoardDifference::Kind::Changed)
            rows.push_back({change, name.display, "identity", board.before ? board.before->identity : "(none)",
                            board.after ? board.after->identity : "(none)"});
        // Runs for each kind of difference, so the values of an added or removed board follow its
        // identity row.
        AddChanges(rows, change, name.display, board.changes);
    }
}

}  // namespace

bool SharesHardware(const memstore::MemoryStore& given, const memstore::MemoryStore& detected) {
    const std::set<std::u16string> boards = TextsOf(given, BoardClassId, PropBoardIdentity);
    const std::set<std::u16string> detectedBoards = TextsOf(detected, BoardClassId, PropBoardIdentity);
    // Boards decide when both stores have some: {A, B} against {B, C} is true, {A} against {C} is
    // false without a look at the ports. If either side lacks board identities, the port names
    // decide.
    if (!boards.empty() && !detectedBoards.empty()) return Meet(boards, detectedBoards);
    const std::set<std::u16string> ports = TextsOf(given, PortClassId, PropPortName);
    return ports.empty() || Meet(ports, TextsOf(detected, PortClassId, PropPortName));
}

// Rows keep the order in which DiffStores lists the differences within each group. Equal stores
// give an empty list if the diff itself is empty.
std::vector<StoreDifference> StoreDifferences(const memstore::MemoryStore& given, const memstore::MemoryStore& detected) {
    const hostdiff::Difference difference = hostdiff::DiffStores(given, detected);
    std::vector<StoreDifference> rows;
    AddBoards(rows, difference.boards);
    for (const hostdiff::PortDifference& port : difference.ports) {
        const std::string change = std::string("port ") + hostdiff::ChangeWord(port.kind);
        // A removed port reads "present" then "(none)", an added one the other way round. A port
        // of another kind gets rows for its values alone.
        if (port.kind == hostdiff::PortDifference::Kind::Added || port.kind == hostdiff::PortDifference::Kind::Removed)
            rows.push_back({change, port.port, "", port.kind == hostdiff::PortDifference::Kind::Removed ? "present" : "(none)",
                            port.kind == hostdiff::PortDifference::Kind::Added ? "present" : "(none)"});
        AddChanges(rows, change, port.port, port.changes);
    }
    for (const hostdiff::ObjectDifference& object : difference.objects) {
        const std::string change = std::string("object ") + hostdiff::ChangeWord(object.kind);
        if (object.kind != hostdiff::ObjectDifference::Kind::Changed)
            rows.push_back({change, object.object, "", object.kind == hostdiff::ObjectDifference::Kind::Removed ? "present" : "(none)",
                            object.kind == hostdiff::ObjectDifference::Kind::Added ? "present" : "(none)"});
        AddChanges(rows, change, object.object, object.changes);
    }
    return rows;
}
