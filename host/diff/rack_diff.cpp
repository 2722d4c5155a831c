#include "rack_diff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string_view>

#include "contract/board_texts.h"
#include "contract/driver_attributes.h"
#include "contract/limits.h"
#include "value_changes.h"

namespace hostdiff {
namespace {

using simserial::AttributeValue;
using simserial::kComNumbers;
using simserial::PortAttributes;
using simserial::Rack;

constexpr std::uint32_t kNotReported = SK_ATTRIBUTE_NOT_REPORTED;
constexpr const char* kBuiltIn = SK_BUILT_IN_BOARD_NAME;

// "BoardName": the display name the module composes of a board's values.
constexpr const char* kDisplayName = "BoardName";

// A text as the module keeps it, marked when that is less than the rack's.
Value ValueOf(const AttributeValue& value) {
    switch (value.kind) {
        case AttributeValue::Kind::Number: return Value{Value::Kind::Number, value.number, 0, {}, {}};
        case AttributeValue::Kind::Text: {
            const std::string_view kept = KeptText(value.text);
            return Value{Value::Kind::Text, 0, 0, std::string(kept), {}, kept.size() != value.text.size()};
        }
        case AttributeValue::Kind::Silent: break;
    }
    return Value{Value::Kind::Refused, 0, 0, {}, {}};
}

Value ValueIn(const PortAttributes& attributes, const std::string& name) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? Value{} : ValueOf(found->second);
}

// A text read into the field the module keeps it in, or the stand-in of an
// unanswered read.
void TextRead(const PortAttributes& attributes, const char* name, std::string_view unanswered, KeptTextField& field) {
    const auto found = attributes.find(name);
    const std::string_view text = found == attributes.end() || found->second.kind != AttributeValue::Kind::Text
                                      ? unanswered
                                      : KeptText(found->second.text);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size());
}

std::uint32_t NumberRead(const PortAttributes& attributes, const char* name, std::uint32_t fallback) {
    const auto found = attributes.find(name);
    if (found == attributes.end() || found->second.kind != AttributeValue::Kind::Number) return fallback;
    return found->second.number;
}

// The board's two texts as the module composes them from what it reads
// through the board's first port.
BoardName NameOf(const PortAttributes& first, std::uint32_t uniqueId, const KeptTextField& kivName) {
    const BoardPlace place{NumberRead(first, kAttributeChassisNumber.name, kNotReported),
                           NumberRead(first, kAttributeSlotNumber.name, kNotReported),
                           NumberRead(first, kAttributeSerialNumber.name, kNotReported)};
    KeptTextField identity;
    KeptTextField display;
    ComposeIdentityText(identity, uniqueId, kivName);
    ComposeDisplayName(display, kivName, place);
    return {identity, display};
}

struct RackBoard {
    std::uint32_t uniqueId = 0;
    BoardName name;
    const PortAttributes* first = nullptr;  // the port whose answers the board's are
};

// The boards of a rack in the order enumeration meets them, and the board
// of each port.
struct RackView {
    std::vector<RackBoard> boards;
    std::array<std::optional<std::size_t>, kComNumbers + 1> boardOf{};
};

RackView ViewOf(const Rack& rack) {
    RackView view;
    for (unsigned com = 1; com <= kComNumbers; ++com) {
        if (!rack.ports[com]) continue;
        const PortAttributes& port = *rack.ports[com];
        KeptTextField kivName;
        TextRead(port, kAttributeBoardName.name, kAttributeBoardName.unansweredText, kivName);
        const auto uniqueId = port.find(kAttributeUniqueId.name);
        // A port whose UniqueId cannot be read stops a detection; it is on
        // no board here, and its UniqueId shows among its values.
        if (std::strcmp(kivName, kBuiltIn) == 0 || uniqueId == port.end() ||
            uniqueId->second.kind != AttributeValue::Kind::Number)
            continue;
        std::size_t board = 0;
        while (board < view.boards.size() && view.boards[board].uniqueId != uniqueId->second.number) ++board;
        if (board == view.boards.size()) {
            if (board == kMostBoards) continue;
            view.boards.push_back({uniqueId->second.number, NameOf(port, uniqueId->second.number, kivName), &port});
        }
        view.boardOf[com] = board;
    }
    return view;
}

bool RefusedInRack(const Value& value) { return value.kind == Value::Kind::Refused; }

// The display name, then what the module reads for a board (the catalog's
// board attributes, in its order), through the first port it meets the
// board by.
NamedValues BoardValues(const RackBoard& board) {
    NamedValues values{{kDisplayName, Value{Value::Kind::Text, 0, 0, board.name.display, {}}}};
    for (const DriverAttribute* attribute : kDriverAttributes)
        if ((attribute->owners & SK_ATTRIBUTE_OF_BOARD) != 0)
            values.emplace_back(attribute->name, ValueIn(*board.first, attribute->name));
    return values;
}

// The values of every attribute either port describes, by name, so that
// the changes of a port are listed in the order of their names.
NamedValues PortValues(const PortAttributes& port, const PortAttributes& other) {
    std::set<std::string> names;
    for (const auto& [name, value] : port) names.insert(name);
    for (const auto& [name, value] : other) names.insert(name);
    NamedValues values;
    for (const std::string& name : names) values.emplace_back(name, ValueIn(port, name));
    return values;
}

std::vector<std::string> IdentitiesOf(const RackView& view) {
    std::vector<std::string> identities;
    for (const RackBoard& board : view.boards) identities.push_back(board.name.identity);
    return identities;
}

// The port's changes without those its board shows alike.
std::vector<AttributeChange> OwnChanges(std::vector<AttributeChange> changes, const std::vector<AttributeChange>& board) {
    std::erase_if(changes, [&](const AttributeChange& change) {
        for (const AttributeChange& shown : board)
            if (shown.name == change.name && shown.before == change.before && shown.after == change.after) return true;
        return false;
    });
    return changes;
}

Value FlagValue(bool flag) { return Value{Value::Kind::Flag, flag ? 1u : 0u, 0, {}, {}}; }

NamedValues DriverValues(const simserial::DriverFaults& faults) {
    Value failing{Value::Kind::List, 0, 0, {}, {}};
    for (std::uint32_t request : faults.failRequests) failing.list.push_back(std::to_string(request));
    return {{"listPortsLength", Value{Value::Kind::Number, faults.listPortsLength, 0, {}, {}}},
            {"listPortsFails", FlagValue(faults.listPortsFails)},
            {"reportsLength", FlagValue(faults.reportsLength)},
            {"failRequests", failing}};
}

}  // namespace

Difference DiffRacks(const Rack& before, const Rack& after) {
    Difference difference;
    difference.kind = InputKind::Racks;
    const RackView from = ViewOf(before);
    const RackView to = ViewOf(after);

    Pairing pairing = PairByKey(IdentitiesOf(from), IdentitiesOf(to));
    const std::vector<std::size_t> renamed = PairRemaining(
        pairing, [&](std::size_t i, std::size_t j) { return from.boards[i].uniqueId == to.boards[j].uniqueId; });
    // A board left over is replaced by one left over that carries a port of it.
    std::vector<std::set<std::size_t>> boardsAfterOnPorts(from.boards.size());
    for (unsigned com = 1; com <= kComNumbers; ++com)
        if (from.boardOf[com] && to.boardOf[com]) boardsAfterOnPorts[*from.boardOf[com]].insert(*to.boardOf[com]);
    const std::vector<std::size_t> replaced = PairRemaining(
        pairing, [&](std::size_t i, std::size_t j) { return boardsAfterOnPorts[i].contains(j); });
    const auto kindOf = [&](std::size_t i) {
        if (std::find(renamed.begin(), renamed.end(), i) != renamed.end()) return BoardDifference::Kind::Renamed;
        if (std::find(replaced.begin(), replaced.end(), i) != replaced.end()) return BoardDifference::Kind::Replaced;
        return BoardDifference::Kind::Changed;
    };
    std::vector<std::vector<AttributeChange>> boardChanges(from.boards.size());
    for (std::size_t i = 0; i < from.boards.size(); ++i) {
        const RackBoard& board = from.boards[i];
        if (!pairing.ofBefore[i]) {
            difference.boards.push_back({BoardDifference::Kind::Removed, board.name, std::nullopt, {}});
            continue;
        }
        const RackBoard& other = to.boards[*pairing.ofBefore[i]];
        boardChanges[i] = ValueChanges(BoardValues(board), BoardValues(other), RefusedInRack);
        const BoardDifference::Kind kind = kindOf(i);
        if (kind != BoardDifference::Kind::Changed || !boardChanges[i].empty())
            difference.boards.push_back({kind, board.name, other.name, boardChanges[i]});
    }
    for (std::size_t j = 0; j < to.boards.size(); ++j)
        if (!pairing.afterPaired[j]) difference.boards.push_back({BoardDifference::Kind::Added, std::nullopt, to.boards[j].name, {}});

    const auto identityOf = [](const RackView& view, unsigned com) -> std::optional<std::string> {
        if (!view.boardOf[com]) return std::nullopt;
        return view.boards[*view.boardOf[com]].name.identity;
    };
    for (unsigned com = 1; com <= kComNumbers; ++com) {
        const auto& was = before.ports[com];
        const auto& is = after.ports[com];
        if (!was && !is) continue;
        PortDifference port{PortDifference::Kind::Changed, "COM" + std::to_string(com), identityOf(from, com),
                            identityOf(to, com), {}};
        if (!is) {
            port.kind = PortDifference::Kind::Removed;
        } else if (!was) {
            port.kind = PortDifference::Kind::Added;
        } else {
            const std::optional<std::size_t> board = from.boardOf[com];
            const std::optional<std::size_t> pairedBoard = board ? pairing.ofBefore[*board] : std::nullopt;
            // A port whose board is gone is moved too, to no board or to another.
            const bool moved = board ? !pairedBoard || pairedBoard != to.boardOf[com] : to.boardOf[com].has_value();
            port.changes = ValueChanges(PortValues(*was, *is), PortValues(*is, *was), RefusedInRack);
            if (!moved && board) port.changes = OwnChanges(std::move(port.changes), boardChanges[*board]);
            if (!moved && port.changes.empty()) continue;
            if (moved) port.kind = PortDifference::Kind::Moved;
        }
        difference.ports.push_back(std::move(port));
    }
    difference.driver = ValueChanges(DriverValues(before.faults), DriverValues(after.faults), RefusedInRack);
    return difference;
}

}  // namespace hostdiff
