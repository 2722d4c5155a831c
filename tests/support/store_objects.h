// Looking up objects in the in-memory store, for tests that keep away from
// the fixtures' heavier headers.
#pragma once

#include <vector>

#include "memory_store.h"

// The objects of one class, in the store's order.
inline std::vector<ObjectId> ObjectsOf(const memstore::MemoryStore& store, const ObjectId& classId) {
    std::vector<ObjectId> found;
    for (const ObjectId& id : store.ObjectIds()) {
        if (SameObjectId(store.ClassOf(id), classId)) found.push_back(id);
    }
    return found;
}
