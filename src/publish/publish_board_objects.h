// The last publication step: one board object per detected board, hung
// under the host's parent object.
#pragma once

#include <cstdint>

#include "publish/found_flags.h"
#include "store/store_calls.h"

// A board that reconciliation matched is rewritten in its object; any
// other gets a new object (its identifier becomes the board's Id) and sets
// `boardsChanged`.
//
// 0; 0x80004005 when a board's object cannot be had or it cannot be hung
// under `parent` (later boards are not published). Failed store calls
// leave as CcwzException.
HRESULT PublishBoardObjects(const StorageRef& storage, const FastStorageRef& fastStorage, IcwzObject* parent,
                            const FoundFlags& found, std::uint8_t& boardsChanged);
