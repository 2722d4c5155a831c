// The first publication step: the store's board objects matched to the
// detected boards by identity text, and the objects of vanished hardware
// removed.
#pragma once

#include <cstdint>

#include "publish/found_flags.h"
#include "store/store_calls.h"

// For each board object in the store: the first board whose IdentityText
// equals the object's PropBoardIdentity exactly gets its flag set and the
// object's identifier as Id; an object matching no board sets
// `boardsChanged`, is cut loose from its relationships and removed.
//
// 0; the status of UnlinkAll when it could not cut an object loose (the
// object then stays). Failed store calls leave as CcwzException.
HRESULT ReconcileBoardObjects(const StorageRef& storage, const FastStorageRef& fastStorage,
                              std::uint8_t& boardsChanged, FoundFlags& found);
