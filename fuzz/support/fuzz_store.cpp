#include "fuzz_store.h"

#include <iterator>

#include "serialkiv/cwzutils.h"

namespace fuzzing {
namespace {

using memstore::StoreCall;
using memstore::StoreMethod;

// Below this a byte of input means: the plain answer, for this call and
// as many more as the byte says, so that short inputs reach deep calls.
constexpr std::uint8_t kFirstOddAnswer = 0xC0;

bool IsWalk(const StoreCall& call) {
    return call.method == StoreMethod::NextID || call.method == StoreMethod::NextObject;
}

// Methods whose out argument is an interface pointer.
bool HandsOutInterface(StoreMethod method) {
    switch (method) {
    case StoreMethod::QueryInterface:
    case StoreMethod::CreateObjectQuery:
    case StoreMethod::CreateInstance:
    case StoreMethod::EnumObjects:
    case StoreMethod::GetObjectById:
    case StoreMethod::GetReferenceArrayAsEnum:
    case StoreMethod::NextObject: return true;
    default: return false;
    }
}

}  // namespace

enum class FuzzStore::Odd : int { FailInstead, FailAfter, PositiveAfter, EmptyOutAfter, CountAboveAfter, RepeatInstead, Count };

HRESULT FuzzStore::Intercept(StoreCall& call, const Work& work) {
    if (ownCall_) return work();
    if (IsWalk(call) && ++walkLengths_[call.self] > kWalkBound) {
        allPlain_ = false;
        return status::False;
    }
    if (plainRun_ > 0) {
        --plainRun_;
    } else if (const auto choice = data_.ConsumeIntegral<std::uint8_t>(); choice < kFirstOddAnswer) {
        plainRun_ = choice;
    } else {
        const auto odd = static_cast<Odd>((choice - kFirstOddAnswer) % static_cast<int>(Odd::Count));
        const HRESULT result = Answer(odd, call, work);
        Remember(call, result);
        return result;
    }
    const HRESULT result = work();
    Remember(call, result);
    return result;
}

HRESULT FuzzStore::Answer(Odd odd, StoreCall& call, const Work& work) {
    allPlain_ = false;
    switch (odd) {
    case Odd::FailInstead: return PickFailure();
    case Odd::RepeatInstead: return IsWalk(call) ? Repeat(call) : work();
    default: break;
    }
    const HRESULT result = work();
    if (Failed(result)) return result;
    switch (odd) {
    case Odd::FailAfter:
        if (call.method == StoreMethod::CreateInstance) Uncreate(call);
        return PickFailure();
    case Odd::PositiveAfter: {
        constexpr HRESULT kPositives[] = {status::False, 2, 0x7FFFFFFF};
        return kPositives[data_.ConsumeIntegralInRange<std::size_t>(0, std::size(kPositives) - 1)];
    }
    case Odd::EmptyOutAfter: return EmptyOut(call, result);
    case Odd::CountAboveAfter: return CountAbove(call, result);
    default: return result;
    }
}

// Success, but nothing in the out argument where it takes an interface or a
// text (what the store handed out is given back first), and any value where
// it takes a value.
HRESULT FuzzStore::EmptyOut(StoreCall& call, HRESULT result) {
    if (call.out == nullptr) return result;
    if (HandsOutInterface(call.method)) {
        if (call.method == StoreMethod::CreateInstance) Uncreate(call);
        auto** slot = static_cast<IcwzUnknown**>(call.out);
        if (*slot != nullptr) (*slot)->Release();
        *slot = nullptr;
        return status::Ok;
    }
    switch (call.method) {
    case StoreMethod::GetString: {
        auto** text = static_cast<WideChar**>(call.out);
        cwzFree(*text);
        *text = nullptr;
        return status::Ok;
    }
    case StoreMethod::GetReferenceArray: {
        auto** items = static_cast<IcwzObject**>(call.out);
        for (U32 i = 0; call.count != nullptr && i < *call.count && i < call.number; ++i) {
            if (items[i] != nullptr) items[i]->Release();
            items[i] = nullptr;
        }
        return status::Ok;
    }
    case StoreMethod::GetID:
    case StoreMethod::NextID: {
        ObjectId odd{};
        data_.ConsumeData(&odd, sizeof odd);
        *static_cast<ObjectId*>(call.out) = odd;
        return result;
    }
    case StoreMethod::GetU32:
    case StoreMethod::IsType: *static_cast<U32*>(call.out) = data_.ConsumeIntegral<U32>(); return result;
    default: return result;
    }
}

// More entries than there are, or than the caller gave room for.
HRESULT FuzzStore::CountAbove(StoreCall& call, HRESULT result) {
    if (call.method != StoreMethod::GetReferenceArray || call.count == nullptr) return result;
    constexpr U32 kHuge[] = {0x20000000u, 0x40000000u, 0xFFFFFFFFu};
    const auto form = data_.ConsumeIntegralInRange<std::size_t>(0, std::size(kHuge));
    const U32 base = call.number == 0 ? *call.count : call.number;
    *call.count = form < std::size(kHuge) ? kHuge[form] : base + 1 + data_.ConsumeIntegralInRange<U32>(0, 16);
    return result;
}

// The walk's last item once more, with a reference added for the caller
// as for any item; a walk that delivered nothing yet ends instead.
HRESULT FuzzStore::Repeat(StoreCall& call) {
    const auto last = lastItems_.find(call.self);
    if (last == lastItems_.end() || call.out == nullptr) return status::False;
    if (call.method == StoreMethod::NextObject) {
        last->second.object->AddRef();
        *static_cast<IcwzObject**>(call.out) = last->second.object;
    } else {
        *static_cast<ObjectId*>(call.out) = last->second.id;
    }
    if (call.count != nullptr) *call.count = 1;
    return status::Ok;
}

// The answer keeps the object from the module: it must not stay either.
void FuzzStore::Uncreate(StoreCall& call) {
    auto* const* created = static_cast<IcwzObject* const*>(call.out);
    if (created == nullptr || *created == nullptr) return;
    ownCall_ = true;
    store_.FastStorage()->RemoveObject(*created);
    ownCall_ = false;
}

void FuzzStore::Remember(const StoreCall& call, HRESULT result) {
    if (!IsWalk(call) || result != status::Ok || call.out == nullptr || call.number != 1) return;
    LastItem& last = lastItems_[call.self];
    if (call.method == StoreMethod::NextObject) {
        IcwzObject* object = *static_cast<IcwzObject**>(call.out);
        if (object == nullptr) return;
        last.object = object;
    } else {
        last.id = *static_cast<ObjectId*>(call.out);
    }
}

HRESULT FuzzStore::PickFailure() {
    constexpr HRESULT kFailures[] = {status::Fail,
                                     status::InvalidArg,
                                     status::OutOfMemory,
                                     status::Pointer,
                                     static_cast<HRESULT>(0x80070490u),
                                     static_cast<HRESULT>(0x80000000u),
                                     -1};
    return kFailures[data_.ConsumeIntegralInRange<std::size_t>(0, std::size(kFailures) - 1)];
}

}  // namespace fuzzing
