// The calls that each benchmarked operation must make on the store and the
// driver, worked out from the rack and the store's contents alone, step by
// step as the operation's algorithm goes, without asking the module.
#pragma once

#include "bench_racks.h"
#include "call_counts.h"

// What the store holds when a detection starts.
enum class StoreStart {
    Empty,               // no port or board objects
    PreviousDetection,   // the objects that a detection of the same rack left
    OtherBoards,         // the objects of the same rack with boards of another name
};

// The steps of a detection, in their order; the measured calls are split
// the same way.
inline constexpr const char* kFastStorageStep = "fast-storage query";
inline constexpr const char* kReconciliationStep = "reconciliation";
inline constexpr const char* kPortPublicationStep = "port publication";
inline constexpr const char* kBoardPublicationStep = "board publication";

CallCounts RequiredForDetection(const RackShape& rack, StoreStart start);

// The heap allocations that a detection may make itself: only the
// collections of reference arrays when objects are cut loose or moved.
std::uint64_t AllowedDetectionAllocations(const RackShape& rack, StoreStart start);

// `records` change records, each naming a port object with `mapped` of the
// four properties that reach the driver (and any number of others).
CallCounts RequiredForApply(unsigned records, unsigned mapped);

// SerialKiv_ImportAdvancedSettings for `ports` RS-232 ports with 16550
// UARTs and every index valid.
CallCounts RequiredForImport(unsigned ports);

// A query export called `calls` times that asks the store for `getIdsPerCall`
// identifiers each time and nothing of the driver.
CallCounts RequiredForQuery(const char* exportName, unsigned calls, unsigned getIdsPerCall);
