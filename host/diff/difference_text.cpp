/*
 * Writes a finished comparison as plain text. DifferenceText walks boards, ports, other objects
 * and driver settings in that order, giving each entry a head line followed by its indented value
 * changes, and ends with a line of totals. The input kind is handed down to the helpers because
 * the same value or port reads differently for racks and for stores. Line breaks are added after
 * ShownText has handled a line's content, so they stay the report's own.
 */
#include "difference_output.h"

#include <fmt/format.h>

#include "change_words.h"
#include "rack_codec.h"
#include "serialkiv/identifiers.h"
#include "shown_text.h"

namespace hostdiff {
namespace {

constexpr std::uint32_t kNotReported = SK_ATTRIBUTE_NOT_REPORTED;

// The kind matters for two cases: the wording for a missing value, and the number 0xFFFFFFFF. In a
// store that number marks an unreported attribute and is shown in hexadecimal; in a rack it is an
// ordinary answer and prints as 4294967295.
std::string ValueText(const Value& value, InputKind kind) {
    switch (value.kind) {
        case Value::Kind::Absent: return kind == InputKind::Racks ? "(not described)" : "(none)";
        case Value::Kind::Refused: return "null";
        case Value::Kind::Number:
            return kind == InputKind::Stores && value.number == kNotReported ? "0xFFFFFFFF" : std::to_string(value.number);
        case Value::Kind::Signed: return std::to_string(value.signedNumber);
        // JSON notation puts strings in quotes, which keeps a text reading null apart from the
        // bare null of a refused read.
        case Value::Kind::Text: return simserial::TextJson(value.text).dump() + (value.cut ? " (cut where the module cuts it)" : "");
        case Value::Kind::Flag: return value.number != 0 ? "true" : "false";
        case Value::Kind::List: return fmt::format("[{}]", fmt::join(value.list, ", "));
    }
    return {};
}

// Gives an empty string for an empty list, so callers append the result without a check. A change
// from 64 to a refused read comes out as "  RxFifo: 64 -> null (a refused read appeared)".
std::string ChangeLines(const std::vector<AttributeChange>& changes, InputKind kind) {
    std::string lines;
    for (const AttributeChange& change : changes) {
        const char* refusal = change.RefusalAppeared() ? " (a refused read appeared)"
                              : change.RefusalWent()   ? " (a refused read went)"
                                                       : "";
        lines += "  " + jsontext::ShownText(fmt::format("{}: {} -> {}{}", change.name, ValueText(change.before, kind),
                                                       ValueText(change.after, kind), refusal)) + "\n";
    }
    return lines;
}

std::string BoardText(const BoardName& name) { return fmt::format("{} ({})", name.identity, simserial::TextJson(name.display).dump()); }

// Relies on the sides each kind promises: `after` must be set for Added, `before` for Removed and
// Changed, and both for Renamed and Replaced. They are dereferenced unchecked. Changed shows one
// identity because both sides share it.
std::string BoardLine(const BoardDifference& board) {
    const std::string head = fmt::format("board {}: ", ChangeWord(board.kind));
    switch (board.kind) {
        case BoardDifference::Kind::Added: return head + BoardText(*board.after);
        case BoardDifference::Kind::Removed: return head + BoardText(*board.before);
        case BoardDifference::Kind::Renamed:
        case BoardDifference::Kind::Replaced: return head + board.before->identity + " -> " + board.after->identity;
        case BoardDifference::Kind::Changed: break;
    }
    return head + board.before->identity;
}

std::string BoardOrNone(const std::optional<std::string>& board) { return board.value_or("no board"); }

std::string PortLine(const PortDifference& port, InputKind kind) {
    const std::string head = fmt::format("port {}: {}", ChangeWord(port.kind), port.port);
    if (port.kind == PortDifference::Kind::Moved)
        return fmt::format("{} from {} to {}", head, BoardOrNone(port.boardBefore), BoardOrNone(port.boardAfter));
    // A store ties no port to a board: there is no board to name.
    if (kind == InputKind::Stores) return head;
    // A removed port has no board after, so its old board is named. Otherwise the later board is:
    // a port that stays on a renamed board counts as Changed and is shown with the new identity
    // text.
    const std::optional<std::string>& board = port.kind == PortDifference::Kind::Removed ? port.boardBefore : port.boardAfter;
    return fmt::format("{} (on {})", head, BoardOrNone(board));
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

}  // namespace

std::string DifferenceText(const Difference& difference) {
    const InputKind kind = difference.kind;
    std::string text;
    // Every line shown safely: identities, names and values come from the files.
    for (const BoardDifference& board : difference.boards)
        text += jsontext::ShownText(BoardLine(board)) + "\n" + ChangeLines(board.changes, kind);
    for (const PortDifference& port : difference.ports)
        text += jsontext::ShownText(PortLine(port, kind)) + "\n" + ChangeLines(port.changes, kind);
    for (const ObjectDifference& object : difference.objects)
        text += jsontext::ShownText(fmt::format("object {}: {}", ChangeWord(object.kind), object.object)) + "\n" +
                ChangeLines(object.changes, kind);
    // Driver settings share one head line, but the totals below count each changed setting.
    if (!difference.driver.empty()) text += "driver changed:\n" + ChangeLines(difference.driver, kind);
    // Equal means all four lists are empty, so `text` is still empty here and the sentence stands
    // alone.
    if (difference.Equal()) return text + "No differences.\n";
    std::vector<std::string> counts;
    // Totals count entries, not values: one board with five changed values is "1 board". Empty
    // lists are left out, as in "Differences: 1 board, 2 ports."
    if (!difference.boards.empty()) counts.push_back(Counted(difference.boards.size(), "board", "boards"));
    if (!difference.ports.empty()) counts.push_back(Counted(difference.ports.size(), "port", "ports"));
    if (!difference.objects.empty()) counts.push_back(Counted(difference.objects.size(), "other object", "other objects"));
    if (!difference.driver.empty()) counts.push_back(Counted(difference.driver.size(), "driver setting", "driver settings"));
    return text + fmt::format("Differences: {}.\n", fmt::join(counts, ", "));
}

}  // namespace hostdiff
