// Whether a store mirrors the inventory as a successful detection leaves
// it: one port object per present port, carrying that port's values; one
// board object per board, named by the board's Id, carrying its values and
// hung under the host's parent; no board object of hardware that is gone.
// Shared by the tests and the fuzz targets.
#pragma once

#include <string>
#include <vector>

#include "memory_store.h"

// How a board object that lists the parent among its parents, while the
// parent does not list it among its children, is described.
inline constexpr char kListsParentAlone[] = "lists the parent, which does not list it";

// Every way in which `store` differs from that, one line each; empty when
// it mirrors the inventory.
std::vector<std::string> DifferencesFromInventory(const memstore::MemoryStore& store, const ObjectId& parent);
