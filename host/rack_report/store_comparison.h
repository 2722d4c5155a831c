// A store file held against the store a detection of the rack wrote.
#pragma once

#include <vector>

#include "memory_store.h"
#include "rack_report.h"

// Whether `given` can be a store of the rack `detected` was detected from:
// where both hold boards, one board at least (by its identity text) is in
// both; otherwise one port at least (by its name), unless `given` holds no
// port. A store of another rack would list nothing but differences.
bool SharesHardware(const memstore::MemoryStore& given, const memstore::MemoryStore& detected);

// What in `given` differs from `detected`, board by board and port by port.
std::vector<StoreDifference> StoreDifferences(const memstore::MemoryStore& given, const memstore::MemoryStore& detected);
