// The framework's plug-in protocol: describing the one expert component the
// module offers, and creating expert objects.
#include <cstring>
#include <new>

#include "component_descriptor.h"
#include "expert/serial_resource_expert.h"
#include "serialkiv/cwzutils.h"
#include "serialkiv/serialkiv.h"
#include "serialkiv/identifiers.h"

extern "C" HRESULT SK_STDCALL cwzGetResourceExpertsAsComponents(void** descriptor, U32* count) {
    if (descriptor == nullptr || count == nullptr) return status::Pointer;
    *count = 0;
    *descriptor = nullptr;
    // On success the block passes to the caller; if the allocation fails, the count stays 0 and
    // the descriptor null.
    void* block = cwzAlloc(kComponentDescriptorSize);
    *descriptor = block;
    if (block == nullptr) return status::OutOfMemory;
    *count = 1;
    FillComponentDescriptor(static_cast<unsigned char*>(block));
    return status::Ok;
}

extern "C" HRESULT SK_STDCALL cwzCreateResourceExpert(ObjectId classId, void** expert) {
    if (!SameObjectId(classId, ExpertClassId)) return status::Fail;
    // The nothrow form turns a failed allocation into null, reported below as E_FAIL, not
    // E_OUTOFMEMORY.
    auto* object = new (std::nothrow) cSerialResourceExpert;
    if (object == nullptr) return status::Fail;
    const HRESULT hr = object->QueryInterface(&IID_IcwzResourceExpert, expert);
    // A failed query leaves the caller no interface through which to release the object, so it is
    // destroyed here and the query's own status returned.
    if (Failed(hr)) object->Destroy(1);
    return hr;
}
