// The fields of a board record.
#pragma once

#include "inventory/port_fields.h"
#include "inventory/record_fields.h"

// The attribute by which ports are grouped into boards, asked for on its own
// for every port on a board, before the board's fields are read.
inline constexpr char kBoardKeyAttribute[] = "UniqueId";

// Publication writes the published rows in this order; the driver is asked
// in the order of the read column, through the port that the board was
// first met by. BusType is the upper-cased text of that port, not read again.
inline constexpr RecordField<BoardRecord> kBoardFields[] = {
    // attribute         record member                    default        read       published as
    {kNotFromDriver,     &BoardRecord::DisplayName,       {},            kNotRead,  PropBoardName},
    {kNotFromDriver,     &BoardRecord::IdentityText,      {},            kNotRead,  PropBoardIdentity},
    {"Standard",         &BoardRecord::Standard,          "RS-232",      6,         PropBoardStandard},
    {"Isolation",        &BoardRecord::Isolation,         "",            7,         PropIsolation},
    {kNotFromDriver,     &BoardRecord::BusType,           {},            kNotRead,  PropBusType},
    {"SerialNumber",     &BoardRecord::SerialNumber,      kNotReported,  1,         PropSerialNumber},
    {"SlotNumber",       &BoardRecord::SlotNumber,        kNotReported,  3,         PropSlotNumber},
    {"NumberOfPorts",    &BoardRecord::NumberOfPorts,     U32{0},        2,         PropNumberOfPorts},
    {"ChassisNumber",    &BoardRecord::ChassisNumber,     kNotReported,  4,         kNotPublished},
    {"KIV_Name",         &BoardRecord::KIV_Name,          kBuiltInName,  5,         kNotPublished},
};
static_assert(FieldsAreSound(kBoardFields));
