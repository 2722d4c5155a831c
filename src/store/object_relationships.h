// The parent and child reference arrays: RefChildren on a parent lists the
// objects under it, RefParents on a child lists the objects it hangs under.
// Every change made through these operations is made on both sides. Objects
// are compared by ObjectId, never by pointer.
#pragma once

#include <vector>

#include "store/store_calls.h"

// Entries in the order appended; an entry may be empty. Destroying the
// list releases every reference it holds.
using ObjectList = std::vector<ObjectRef>;

// How a failed checked call (CcwzException) leaves an operation: passed on
// unchanged, or caught and its status returned. Anything else (running out
// of memory while a list grows) passes on either way.
enum class Rethrow : bool { No = false, Yes = true };

// Appends the objects that `object`'s reference array `array` lists to
// `list`, never clearing it. S_OK; E_OUTOFMEMORY (0x8007000E), returned,
// never thrown, whatever `rethrow` says, with the list unchanged, when the
// temporary array of entries cannot be had; with Rethrow::No, the status
// of a failed checked call. A host reporting more entries than it was given
// room for is walked only as far as the room.
HRESULT CollectReferences(ObjectRef object, PropertyId array, ObjectList& list, Rethrow rethrow);

// Hangs `child` under `parent`: the parent's RefChildren, then the child's
// RefParents. No check whether the link exists; a failure of the second
// step leaves the first done. S_OK, or with Rethrow::No the failed status.
HRESULT LinkChild(ObjectRef parent, ObjectRef child, Rethrow rethrow);

// Cuts `object` loose: out of the RefChildren of each of its parents, its
// RefParents emptied, out of the RefParents of each of its children, its
// RefChildren emptied. Work done before a failure stays done.
//
// Callers must check the result also with Rethrow::Yes: when a collection
// cannot get its temporary array, UnlinkAll stops there and returns
// E_OUTOFMEMORY instead of throwing. Otherwise S_OK, or with Rethrow::No
// the status of a failed checked call.
HRESULT UnlinkAll(ObjectRef object, Rethrow rethrow);

// Makes sure that `object` hangs under `parent`:
// - S_FALSE (1): the parent is among the object's parents already; nothing
//   changes, other parents included;
// - S_OK (0): the object was taken out of every parent it had (both sides)
//   and linked under `parent`;
// - a negative status: the final link failed (its status), or the current
//   parents could not be collected (E_OUTOFMEMORY; nothing was changed).
// Failures of its other checked calls pass on as CcwzException. Its
// children are never touched.
HRESULT MoveUnderParent(ObjectRef parent, ObjectRef object);
