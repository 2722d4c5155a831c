#include "store/object_relationships.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <cstdlib>
#include <utility>

#include "base/return_unless_ok.h"

namespace {

template <class Work>
HRESULT WithRethrow(Rethrow rethrow, Work&& work) {
    try {
        return work();
    } catch (const CcwzException& failure) {
        if (rethrow == Rethrow::Yes) throw;
        return failure.status;
    }
}

// The temporary array that the host fills with entries, each carrying a
// reference added for the caller. Whatever entry is still in it when it
// goes, after a failed or partial fetch included, has that reference given
// back. A few entries, as objects of the module have (a board hangs under
// one parent), fit a fixed array of its own; more take the heap.
class FetchedEntries {
public:
    // False when `count` entries would take more than 32 bits of bytes or
    // the memory cannot be had.
    bool Allocate(U32 count) {
        if (count > std::numeric_limits<std::uint32_t>::max() / sizeof(IcwzObject*)) return false;
        if (count <= kInline) {
            std::fill_n(inline_, count, nullptr);
            entries_ = inline_;
            count_ = count;
            return true;
        }
        // calloc rather than a new-expression: an array length beyond what
        // the platform can address throws with new even under nothrow.
        allocated_.reset(static_cast<IcwzObject**>(std::calloc(count, sizeof(IcwzObject*))));
        entries_ = allocated_.get();
        count_ = entries_ ? count : 0;
        return entries_ != nullptr;
    }
    ~FetchedEntries() {
        for (U32 i = 0; i < count_; ++i) GiveBack(i);
    }
    IcwzObject** Data() { return entries_; }
    IcwzObject* Entry(U32 index) const { return entries_[index]; }
    void GiveBack(U32 index) {
        if (IcwzObject* entry = std::exchange(entries_[index], nullptr)) {
            entry->Release();
            diagnostics::ReferenceCallMade();
        }
    }

private:
    static constexpr U32 kInline = 4;
    struct Free {
        void operator()(IcwzObject** entries) const { std::free(entries); }
    };
    IcwzObject* inline_[kInline];
    std::unique_ptr<IcwzObject*, Free> allocated_;
    IcwzObject** entries_ = nullptr;
    U32 count_ = 0;
};

// Takes `object` out of `backArray` of every object that its `array`
// lists; the collection's status when it could not get its array.
HRESULT RemoveFromEachListed(const ObjectRef& object, PropertyId array, PropertyId backArray) {
    ObjectList listed;
    const HRESULT collected = CollectReferences(object, array, listed, Rethrow::Yes);
    if (collected != status::Ok) return collected;
    for (const ObjectRef& other : listed) {
        if (other) CheckedRemoveFromReferenceArray(other, backArray, object);
    }
    return status::Ok;
}

bool WalkFinds(const EnumIdRef& identifiers, const ObjectId& wanted) {
    ObjectId listed{};
    U32 fetched = 0;
    while (CheckedNext(identifiers, listed, fetched) == status::Ok) {
        if (SameObjectId(listed, wanted)) return true;
    }
    return false;
}

}  // namespace

HRESULT CollectReferences(ObjectRef object, PropertyId array, ObjectList& list, Rethrow rethrow) {
    return WithRethrow(rethrow, [&] {
        U32 count = 0;
        CheckedGetReferenceArray(object, array, 0, nullptr, count);
        if (count == 0) return status::Ok;
        FetchedEntries entries;
        if (!entries.Allocate(count)) return status::OutOfMemory;
        U32 written = 0;
        CheckedGetReferenceArray(object, array, count, entries.Data(), written);
        written = std::min(written, count);
        for (U32 i = 0; i < written; ++i) {
            list.emplace_back(entries.Entry(i));
            entries.GiveBack(i);
        }
        return status::Ok;
    });
}

HRESULT LinkChild(ObjectRef parent, ObjectRef child, Rethrow rethrow) {
    return WithRethrow(rethrow, [&] {
        CheckedAddToReferenceArray(parent, RefChildren, child);
        CheckedAddToReferenceArray(child, RefParents, parent);
        return status::Ok;
    });
}

HRESULT UnlinkAll(ObjectRef object, Rethrow rethrow) {
    return WithRethrow(rethrow, [&] {
        SK_RETURN_UNLESS_OK(RemoveFromEachListed(object, RefParents, RefChildren));
        CheckedSetReferenceArray(object, RefParents);
        SK_RETURN_UNLESS_OK(RemoveFromEachListed(object, RefChildren, RefParents));
        CheckedSetReferenceArray(object, RefChildren);
        return status::Ok;
    });
}

HRESULT MoveUnderParent(ObjectRef parent, ObjectRef object) {
    const EnumIdRef parentIds = CheckedGetReferenceArrayAsEnum(object);
    if (parentIds && WalkFinds(parentIds, CheckedGetID(parent))) return status::False;

    ObjectList formerParents;
    const HRESULT collected = CollectReferences(object, RefParents, formerParents, Rethrow::Yes);
    if (collected != status::Ok) return collected;
    for (const ObjectRef& former : formerParents) {
        if (!former) continue;
        CheckedRemoveFromReferenceArray(former, RefChildren, object);
        CheckedRemoveFromReferenceArray(object, RefParents, former);
    }
    return LinkChild(parent, object, Rethrow::No);
}
