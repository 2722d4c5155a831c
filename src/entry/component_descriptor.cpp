#include "component_descriptor.h"

#include <cstring>

#include "serialkiv/identifiers.h"
#include "serialkiv/byte_order.h"
#include "serialkiv/serialkiv.h"

namespace {

void PutObjectId(std::uint8_t* at, const ObjectId& id) {
    SkPutLittleEndianU32(at, id.Data1);
    SkPutLittleEndianU16(at + 4, id.Data2);
    SkPutLittleEndianU16(at + 6, id.Data3);
    // Data4 is already a byte sequence, so it is copied without reordering.
    std::memcpy(at + 8, id.Data4, sizeof id.Data4);
}

}  // namespace

void FillComponentDescriptor(unsigned char* block) {
    using namespace component_descriptor;
    // The host gets every byte known, not what its allocator left there.
    std::memset(block, 0, kComponentDescriptorSize);
    SkPutLittleEndianU32(block + kKindOffset, kKind);
    PutObjectId(block + kClassIdOffset, ExpertClassId);
}
