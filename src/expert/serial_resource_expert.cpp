#include "serial_resource_expert.h"

#include <initializer_list>
#include <new>

#include "diagnostics/operation_diagnostics.h"
#include "expert/apply_port_changes.h"
#include "serialkiv/identifiers.h"

HRESULT SK_STDCALL cSerialResourceExpert::QueryInterface(const ObjectId* iid, void** out) {
    if (out == nullptr) return status::Pointer;
    *out = nullptr;
    if (iid == nullptr) return status::NoInterface;
    for (const ObjectId& answered : {IID_IcwzUnknown, IID_IcwzResourceExpert, IID_IcwzResourceExpert4}) {
        if (SameObjectId(*iid, answered)) {
            AddRef();
            *out = this;
            return status::Ok;
        }
    }
    return status::NoInterface;
}

U32 SK_STDCALL cSerialResourceExpert::AddRef() { return static_cast<U32>(InterlockedIncrement(&referenceCount_)); }

U32 SK_STDCALL cSerialResourceExpert::Release() {
    // The decrement's own result, not a second read of the field: once this
    // thread's reference is given back, another thread's Release may already
    // have destroyed the object.
    const LONG remaining = InterlockedDecrement(&referenceCount_);
    if (remaining != 0) return static_cast<U32>(remaining);
    Destroy(1);
    return 0;
}

HRESULT SK_STDCALL cSerialResourceExpert::SetHostValue(U32 value, U32) {
    hostValue_ = value;
    return status::Ok;
}

// The host's further expert methods: each accepts its call and reports success.
HRESULT SK_STDCALL cSerialResourceExpert::Slot4(U32) { return status::Ok; }
HRESULT SK_STDCALL cSerialResourceExpert::Slot5(U32, U32) { return status::Ok; }
HRESULT SK_STDCALL cSerialResourceExpert::Slot6(U32, U32) { return status::Ok; }
HRESULT SK_STDCALL cSerialResourceExpert::Slot7(U32, U32, U32) { return status::Ok; }
HRESULT SK_STDCALL cSerialResourceExpert::Slot8(U32, U32) { return status::Ok; }
// Goes through the method table, so that whatever fills slot 8 answers.
HRESULT SK_STDCALL cSerialResourceExpert::Slot9(U32 a1, U32) { return Slot8(a1, 0); }
HRESULT SK_STDCALL cSerialResourceExpert::Slot10(U32, U32, U32, U32) { return status::Ok; }
HRESULT SK_STDCALL cSerialResourceExpert::Slot11(U32, U32, U32, U32, U32, U32, U32, U32) { return status::Ok; }

namespace {

// Arguments 1 and 3 must be 0.
HRESULT ApplyChanges(U32 a1, U32 a3, U32 recordCount, const ChangeRecord* records) {
    if (a1 != 0 || a3 != 0) return status::Fail;
    return ApplyChangedPortSettings(recordCount, records);
}

HRESULT ApplyChangesDiagnosed(U32 a1, U32 a3, U32 recordCount, const ChangeRecord* records) {
    diagnostics::Operation operation("ApplyPortChanges", diagnostics::Step::Apply);
    if (operation) operation.Describe().Decimal(recordCount).Text(recordCount == 1 ? " record" : " records");
    return operation.Ended(ApplyChanges(a1, a3, recordCount, records));
}

}  // namespace

// Arguments 2 and 4 are the host's and not looked at.
HRESULT SK_STDCALL cSerialResourceExpert::ApplyPortChanges(U32 a1, U32, U32 a3, U32, U32 recordCount,
                                                           const ChangeRecord* records) {
    if (SettingToBeRead(SettingReading::EveryCall)) [[unlikely]]
        return ApplyChangesDiagnosed(a1, a3, recordCount, records);
    return ApplyChanges(a1, a3, recordCount, records);
}

void* SK_STDCALL cSerialResourceExpert::Destroy(U32 flags) {
    this->cSerialResourceExpert::~cSerialResourceExpert();
    if ((flags & 1u) != 0) ::operator delete(this);
    return this;
}
