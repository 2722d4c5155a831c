#include "store_comparison.h"

#include <set>
#include <string>

#include "serialkiv/identifiers.h"

namespace {

// The texts of `property` on every object of `classId`.
std::set<std::u16string> TextsOf(const memstore::MemoryStore& store, const ObjectId& classId, PropertyId property) {
    std::set<std::u16string> texts;
    for (const ObjectId& id : store.ObjectIds()) {
        if (!SameObjectId(store.ClassOf(id), classId)) continue;
        const std::optional<memstore::PropertyValue> value = store.Value(id, property);
        if (value && std::holds_alternative<std::u16string>(*value)) texts.insert(std::get<std::u16string>(*value));
    }
    return texts;
}

bool Meet(const std::set<std::u16string>& one, const std::set<std::u16string>& other) {
    for (const std::u16string& text : one)
        if (other.count(text) != 0) return true;
    return false;
}

}  // namespace

bool SharesHardware(const memstore::MemoryStore& given, const memstore::MemoryStore& detected) {
    const std::set<std::u16string> boards = TextsOf(given, BoardClassId, PropBoardIdentity);
    const std::set<std::u16string> detectedBoards = TextsOf(detected, BoardClassId, PropBoardIdentity);
    if (!boards.empty() && !detectedBoards.empty()) return Meet(boards, detectedBoards);
    const std::set<std::u16string> ports = TextsOf(given, PortClassId, PropPortName);
    return ports.empty() || Meet(ports, TextsOf(detected, PortClassId, PropPortName));
}

std::vector<StoreDifference> StoreDifferences(const memstore::MemoryStore&, const memstore::MemoryStore&) { return {}; }  // STUB
