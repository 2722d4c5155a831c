// What the benchmarks' host keeps in its store besides the module's objects.
#pragma once

#include "memory_store.h"

// The class of the object under which detection hangs the board objects.
inline constexpr ObjectId HostParentClassId = {0x6A57C0DE, 0x0001, 0x4000, {0x80, 0x00, 0x68, 0x6F, 0x73, 0x74, 0x00, 0x01}};

// A store holding only the parent object; `parent` receives it.
std::unique_ptr<memstore::MemoryStore> StoreWithParent(IcwzObject*& parent);

// How many objects of the class the store holds.
std::size_t CountObjects(const memstore::MemoryStore& store, const ObjectId& classId);
