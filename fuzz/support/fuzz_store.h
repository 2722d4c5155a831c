// A host store whose answers come from fuzz input: the in-memory store does
// the work, and before or after it each call may answer a failure (before
// its work, or after it with its out arguments written), S_FALSE or another
// positive status, success with an empty out argument or an odd value, a
// reference count above the capacity it was given, or, for the two walks,
// the item it delivered last once more. An input that runs out answers as
// the plain store would.
//
// Two host faults that the module cannot make up for are left out. A walk
// that never ends: the module takes every item that the store delivers, so
// each walk here ends after kWalkBound calls of Next, whatever the input
// says. And a creation that makes an object without handing it to the
// module, by failing after the work or by succeeding with no pointer: the
// module cannot know that the object stays, so such an object is taken
// out of the store again.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <map>

#include "memory_store.h"
#include "store_hooks.h"

namespace fuzzing {

class FuzzStore final : public memstore::StoreHooks {
public:
    static constexpr unsigned kWalkBound = 2048;

    FuzzStore(FuzzedDataProvider& data, memstore::MemoryStore& store) : data_(data), store_(store) {}

    HRESULT Intercept(memstore::StoreCall& call, const Work& work) override;
    void Noted(const memstore::StoreCall&) override {}

    // Whether every call so far got the plain store's answer.
    bool AllPlain() const { return allPlain_; }

private:
    enum class Odd : int;
    struct LastItem {
        IcwzObject* object = nullptr;
        ObjectId id{};
    };

    HRESULT Answer(Odd odd, memstore::StoreCall& call, const Work& work);
    HRESULT EmptyOut(memstore::StoreCall& call, HRESULT result);
    HRESULT CountAbove(memstore::StoreCall& call, HRESULT result);
    HRESULT Repeat(memstore::StoreCall& call);
    void Remember(const memstore::StoreCall& call, HRESULT result);
    HRESULT PickFailure();

    void Uncreate(memstore::StoreCall& call);

    FuzzedDataProvider& data_;
    memstore::MemoryStore& store_;
    bool ownCall_ = false;
    std::map<const IcwzUnknown*, unsigned> walkLengths_;
    std::map<const IcwzUnknown*, LastItem> lastItems_;
    unsigned plainRun_ = 0;
    bool allPlain_ = true;
};

}  // namespace fuzzing
