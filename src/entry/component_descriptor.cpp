#include "component_descriptor.h"

#include <cstring>

#include "serialkiv/identifiers.h"

namespace {

void PutU32(unsigned char* at, U32 value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutObjectId(unsigned char* at, const ObjectId& id) {
    PutU32(at, id.Data1);
    at[4] = static_cast<unsigned char>(id.Data2);
    at[5] = static_cast<unsigned char>(id.Data2 >> 8);
    at[6] = static_cast<unsigned char>(id.Data3);
    at[7] = static_cast<unsigned char>(id.Data3 >> 8);
    std::memcpy(at + 8, id.Data4, sizeof id.Data4);
}

}  // namespace

void FillComponentDescriptor(unsigned char* block) {
    using namespace component_descriptor;
    PutU32(block + kKindOffset, kKind);
    for (unsigned offset : kZeroOffsets) PutU32(block + offset, 0);
    PutObjectId(block + kClassIdOffset, ExpertClassId);
}
