/* The identifiers that the module and the host's store agree on: classes,
   interfaces, properties and reference arrays. */
#pragma once

#include "serialkiv/abi_types.h"

/* Classes. */
SK_CONSTANT(ObjectId, ExpertClassId) = {0x3FAE2043, 0x1856, 0x48AF, {0xA7, 0x5B, 0xD1, 0xA4, 0x1C, 0xF2, 0x85, 0xC6}};
SK_CONSTANT(ObjectId, PortClassId) = {0x131DA276, 0x94C3, 0x11DA, {0x80, 0xA7, 0xDB, 0x15, 0x51, 0x38, 0x4D, 0x3A}};
SK_CONSTANT(ObjectId, BoardClassId) = {0x4DA1AD69, 0x3042, 0x4997, {0x84, 0xE7, 0x72, 0xD1, 0x7A, 0xDB, 0x72, 0x46}};

/* Interfaces. */
SK_CONSTANT(ObjectId, IID_IcwzUnknown) = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/* The expert interface that cwzCreateResourceExpert asks for. */
SK_CONSTANT(ObjectId, IID_IcwzResourceExpert) = {0x9E56F481, 0x227F, 0x11D3, {0xBF, 0xFF, 0x00, 0x60, 0x97, 0xB7, 0x80, 0x02}};
SK_CONSTANT(ObjectId, IID_IcwzResourceExpert4) = {0x94D936E4, 0x8B92, 0x42CE, {0x91, 0x32, 0x7E, 0x0F, 0x51, 0x99, 0xD7, 0x1E}};
SK_CONSTANT(ObjectId, IID_IcwzFastStorage) = {0xB83F43E3, 0x9303, 0x11D4, {0xAA, 0x5D, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};

/* A property number's top byte tells its value type. */
typedef U32 PropertyId;

#define SK_PROPERTY_TYPE_U32 0x58u
#define SK_PROPERTY_TYPE_I32 0x5Au
#define SK_PROPERTY_TYPE_TEXT 0xB8u
#define SK_PROPERTY_TYPE_REFERENCES 0xEEu
/* The type byte of a property number. */
#define SK_PROPERTY_TYPE_OF(property) ((uint8_t)((property) >> 24))

/* In a U32 property: the driver did not report the attribute it is read
   from. */
#define SK_ATTRIBUTE_NOT_REPORTED 0xFFFFFFFFu

/* Port objects. */
SK_CONSTANT(PropertyId, PropPortName) = 0xB8C00043;
SK_CONSTANT(PropertyId, PropStandard) = 0xB8C00044;
SK_CONSTANT(PropertyId, PropTransceiverMode) = 0x58C00045;
SK_CONSTANT(PropertyId, PropForceFifoEnable) = 0x58C00046;
SK_CONSTANT(PropertyId, PropFifoRxMin) = 0x58C00047;
SK_CONSTANT(PropertyId, PropFifoRxMax) = 0x58C00048;
SK_CONSTANT(PropertyId, PropFifoRxDefault) = 0x58C00049;
SK_CONSTANT(PropertyId, PropRxFifo) = 0x58C0004A;
SK_CONSTANT(PropertyId, PropFifoTxMin) = 0x58C0004B;
SK_CONSTANT(PropertyId, PropFifoTxMax) = 0x58C0004C;
SK_CONSTANT(PropertyId, PropFifoTxDefault) = 0x58C0004D;
SK_CONSTANT(PropertyId, PropTxFifo) = 0x58C0004E;
SK_CONSTANT(PropertyId, PropPortNumberText) = 0xB8C0004F;

/* Board objects. */
SK_CONSTANT(PropertyId, PropBoardName) = 0xB8C0000B;
SK_CONSTANT(PropertyId, PropBoardIdentity) = 0xB8C0001A;
SK_CONSTANT(PropertyId, PropBoardStandard) = 0xB8C00016;
SK_CONSTANT(PropertyId, PropIsolation) = 0xB8C00015;
SK_CONSTANT(PropertyId, PropBusType) = 0xB8C00018;
SK_CONSTANT(PropertyId, PropSerialNumber) = 0x58C0002B;
SK_CONSTANT(PropertyId, PropSlotNumber) = 0x58C0002C;
SK_CONSTANT(PropertyId, PropNumberOfPorts) = 0x58C00017;
/* Written with fixed values on every published board; their meaning is the host's. */
SK_CONSTANT(PropertyId, PropBoardFixedI32Zero) = 0x5AC0000E;
SK_CONSTANT(PropertyId, PropBoardFixedI32One) = 0x5AC00009;
SK_CONSTANT(PropertyId, PropBoardFixedU32One) = 0x58C00013;

/* Reference arrays. */
SK_CONSTANT(PropertyId, RefChildren) = 0xEEC0000C;
SK_CONSTANT(PropertyId, RefParents) = 0xEEC001A4;

#ifdef __cplusplus
// The value type that a property number's top byte names.
enum class PropertyType : std::uint8_t {
    Unsigned32 = SK_PROPERTY_TYPE_U32,
    Signed32 = SK_PROPERTY_TYPE_I32,
    Text = SK_PROPERTY_TYPE_TEXT,
    References = SK_PROPERTY_TYPE_REFERENCES,
};
inline constexpr PropertyType TypeOfProperty(PropertyId property) {
    return static_cast<PropertyType>(SK_PROPERTY_TYPE_OF(property));
}
#endif
