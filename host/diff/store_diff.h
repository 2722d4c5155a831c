// Two stores of the reference host compared: board objects matched by
// their identity text (BoardIdentity) as a detection reconciles them, port
// objects by their name (PortName), other objects (the parent) by their
// class; every property and reference array whose value changed. Objects
// that share a key are paired in store order. A board object whose identity
// text is in one store only is taken for the same board renamed when the
// other store has one in the same place: the same SlotNumber and
// SerialNumber, not both unreported.
#pragma once

#include "difference.h"
#include "memory_store.h"

namespace hostdiff {

Difference DiffStores(const memstore::MemoryStore& before, const memstore::MemoryStore& after);

}  // namespace hostdiff
