// The second publication step: one port object per present port.
#pragma once

#include "store/store_calls.h"

// The store's port objects are reused in its enumeration order for the
// present ports in ascending COM order, missing ones created and surplus
// ones removed; every property is rewritten.
//
// 0; 0x80004005 when no object could be had for a port (later ports are
// not published and no surplus is removed). Failed store calls leave as
// CcwzException.
HRESULT PublishPortObjects(const StorageRef& storage, const FastStorageRef& fastStorage);
