// Filling the inventory from the driver: which ports exist, what each
// reports, and which board carries it.
#pragma once

#include "driver/driver_channel.h"
#include "inventory/inventory_tables.h"
#include "serialkiv/abi_types.h"

// Rewrites PortTable and BoardTable from the driver. 0; 0x80004005 when the
// port list cannot be had (the port table left as it was); or the failure of
// FindOrAddBoard, which stops the walk at that port.
HRESULT EnumeratePorts(const DriverChannel& channel);

// Links port `comNumber` to the board of its "UniqueId", appending the board
// (read through the same port) when it is new. 0; 0x80004005 when the
// "UniqueId" cannot be read or the board table is full.
HRESULT FindOrAddBoard(const char* portName, unsigned comNumber, const char (&upperCaseBusType)[SK_SERIAL_TEXT_SIZE],
                       const DriverChannel& channel);
