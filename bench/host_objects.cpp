/*
 * Makes the store that the benchmark cases start from, and counts its objects of one class by
 * walking through all of them.
 */
#include "host_objects.h"

std::unique_ptr<memstore::MemoryStore> StoreWithParent(IcwzObject*& parent) {
    auto store = std::make_unique<memstore::MemoryStore>();
    parent = store->Object(store->AddObject(HostParentClassId));
    return store;
}

std::size_t CountObjects(const memstore::MemoryStore& store, const ObjectId& classId) {
    std::size_t count = 0;
    for (const ObjectId& id : store.ObjectIds()) {
        if (SameObjectId(store.ClassOf(id), classId)) ++count;
    }
    return count;
}
