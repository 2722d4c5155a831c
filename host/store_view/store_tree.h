// The store as a tree a person reads at a glance: the parent, the boards
// under it with their properties, and each board's ports with theirs. The
// store does not tie ports to boards; each port is shown under the board
// that the module's SerialKiv_PortFindBoard names for it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "memory_store.h"
#include "serialkiv/identifiers.h"

struct TreeObject {
    ObjectId id{};
    ObjectId classId{};
    std::map<PropertyId, memstore::PropertyValue> values;
    std::map<PropertyId, std::vector<ObjectId>> arrays;
};

struct TreeBoard {
    TreeObject object;
    std::vector<TreeObject> ports;
};

struct StoreTree {
    TreeObject parent;
    std::vector<TreeBoard> boards;           // the board objects under the parent, in its order
    std::vector<TreeObject> portsOnNoBoard;  // ports whose board is none of those
    std::vector<TreeObject> otherObjects;    // everything else in the store
};

// The board object that carries the named port, or none.
using PortBoardLookup = std::function<std::optional<ObjectId>(const std::string& portName)>;

// The board objects under `parent`, in the order of its children.
std::vector<ObjectId> BoardsUnder(const memstore::MemoryStore& store, const ObjectId& parent);

enum class NameCase { Exact, Ignored };

// The port object whose name is `name` (UTF-8), or none. With the case
// ignored, as Windows compares port names, a name of the same case still
// goes first; letters are compared without case in ASCII and Latin-1.
std::optional<ObjectId> FindPortObject(const memstore::MemoryStore& store, const std::string& name,
                                       NameCase nameCase = NameCase::Exact);

StoreTree ReadStoreTree(const memstore::MemoryStore& store, const ObjectId& parent, const PortBoardLookup& boardOf);

std::string StoreTreeText(const StoreTree& tree);
nlohmann::ordered_json StoreTreeJson(const StoreTree& tree);

// A text property of an object as UTF-8; empty when it has none.
std::string TextValue(const TreeObject& object, PropertyId property);
// A port object's name, as 8-bit text; empty when it has none.
std::string PortNameOf(const TreeObject& port);
