// Datapoint records: the tables that bind places in the variable area of the
// system block to network variables (LON, Modbus, BACnet) or to nothing (raw
// datapoints). Every table is an array of fixed-size little-endian records
// in a packed member; the field tables below give the fields the player reads
// and writes. The other bytes belong to a network transport, which this
// player does not have; they are kept as stored.
//
// Raw datapoint (dpraw.dat, 192 bytes):
//   valueType     value type code
//   bitNumber     for value type 1: the bit, counted from address
//   valueLength   bytes of initialValue to copy (0 for a bit); at most 184
//   address       where the value lives in the system block
//   initialValue  the value at start-up, little-endian; for a bit a
//                 non-zero first byte means 1
//   bytes 1 and 8 + valueLength .. 191 are not read
//
// LON datapoint (dplonft.dat, dplonip.dat, 512 bytes):
//   address        where the value lives in the system block
//   valueLength    bytes of the value; at most 256
//   initialValue   the value at start-up
//   repeatCount    loaded into sendCounter when the record is marked
//   updateCounter  incremented at start-up when non-zero
//   sendCounter    sends still to go
//   pendingCounter updates waiting behind a send
//
// Modbus datapoint (dpmodTR.dat, dpmodTC.dat, dpmodRR.dat, dpmodRC.dat,
// 128 bytes):
//   modbusFlags    ModbusFlag bits
//
// BACnet datapoint (dpbacip.dat, dpbacms.dat, 512 bytes):
//   bacnetFlags    BacnetFlag bits
//   sendByteA, sendByteB  take copies of liveByteA and liveByteB when the
//                  record is marked (what the bytes mean is the transport's)
//
// A datapoint link (the object field datapointLink) names one record: bits
// 0..15 the record index, one DatapointLink selector bit the table; 0 names
// none.
#pragma once

#include "package/RecordFields.h"
#include "package/ScreenRecords.h"

#include <cstddef>
#include <cstdint>

// Raw datapoint: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_RAW_DATAPOINT_FIELDS(F, T) \
    F(valueType,    ValueType,    0, uint8_t,  1,   ValueType) \
    F(bitNumber,    BitNumber,    2, uint8_t,  1,   Number) \
    F(valueLength,  ValueLength,  3, uint8_t,  1,   Number) \
    F(address,      Address,      4, uint32_t, 1,   Address) \
    F(initialValue, InitialValue, 8, uint8_t,  184, Number)

#define VELA_LON_DATAPOINT_FIELDS(F, T) \
    F(address,        Address,        8,   uint32_t, 1,   Address) \
    F(valueLength,    ValueLength,    20,  uint32_t, 1,   Number) \
    F(initialValue,   InitialValue,   104, uint8_t,  256, Number) \
    F(repeatCount,    RepeatCount,    360, uint32_t, 1,   Number) \
    F(updateCounter,  UpdateCounter,  368, uint32_t, 1,   Number) \
    F(sendCounter,    SendCounter,    372, uint32_t, 1,   Number) \
    F(pendingCounter, PendingCounter, 380, uint32_t, 1,   Number)

#define VELA_MODBUS_DATAPOINT_FIELDS(F, T) \
    F(modbusFlags, ModbusFlags, 1, uint8_t, 1, Number)

#define VELA_BACNET_DATAPOINT_FIELDS(F, T) \
    F(bacnetFlags, BacnetFlags, 12,  uint32_t, 1, Number) \
    F(sendByteA,   SendByteA,   436, uint8_t,  1, Number) \
    F(liveByteA,   LiveByteA,   437, uint8_t,  1, Number) \
    F(sendByteB,   SendByteB,   440, uint8_t,  1, Number) \
    F(liveByteB,   LiveByteB,   441, uint8_t,  1, Number)

namespace vela {

constexpr size_t rawDatapointSize = 192;
constexpr size_t lonDatapointSize = 512;
constexpr size_t modbusDatapointSize = 128;
constexpr size_t bacnetDatapointSize = 512;

inline constexpr RecordField rawDatapointFieldList[] = {VELA_RAW_DATAPOINT_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr RecordField lonDatapointFieldList[] = {VELA_LON_DATAPOINT_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr RecordField modbusDatapointFieldList[] = {VELA_MODBUS_DATAPOINT_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr RecordField bacnetDatapointFieldList[] = {VELA_BACNET_DATAPOINT_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable rawDatapointFields(rawDatapointFieldList, rawDatapointSize);
inline constexpr FieldTable lonDatapointFields(lonDatapointFieldList, lonDatapointSize);
inline constexpr FieldTable modbusDatapointFields(modbusDatapointFieldList, modbusDatapointSize);
inline constexpr FieldTable bacnetDatapointFields(bacnetDatapointFieldList, bacnetDatapointSize);
static_assert(rawDatapointFields.fitsRecord(), "raw datapoint fields lie inside the 192-byte record");
static_assert(lonDatapointFields.fitsRecord(), "LON datapoint fields lie inside the 512-byte record");
static_assert(modbusDatapointFields.fitsRecord(), "Modbus datapoint fields lie inside the 128-byte record");
static_assert(bacnetDatapointFields.fitsRecord(), "BACnet datapoint fields lie inside the 512-byte record");

namespace RawDatapointOffset {
VELA_RAW_DATAPOINT_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace RawDatapointOffset
namespace LonDatapointOffset {
VELA_LON_DATAPOINT_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
} // namespace LonDatapointOffset

// The longest initial values [bytes]: the rest of a raw record, the LON value field.
constexpr uint32_t maxRawValueLength = uint32_t(rawDatapointSize - RawDatapointOffset::initialValue);
constexpr uint32_t maxLonValueLength = 256;
static_assert(maxRawValueLength == 184, "a raw value fills bytes 8..191");
static_assert(LonDatapointOffset::initialValue + maxLonValueLength <= lonDatapointSize, "a LON value fits its record");

namespace ModbusFlag {
constexpr uint8_t writeRequest = 0x80;
} // namespace ModbusFlag

namespace BacnetFlag {
constexpr uint32_t writeRequest = 1u << 17;
} // namespace BacnetFlag

// Bits of a datapoint link, tested in this order: BACnet, Modbus RR, Modbus
// TR, LON.
namespace DatapointLink {
constexpr uint32_t recordIndex = 0xFFFF;
constexpr uint32_t bacnet = (1u << 19) | (1u << 20);
constexpr uint32_t modbusRr = 1u << 21;
constexpr uint32_t modbusTr = 1u << 23;
constexpr uint32_t lon = (1u << 17) | (1u << 18);
} // namespace DatapointLink

// The datapoint members: the member name, the name of its list in the
// project JSON's datapoints section, and its record layout. All are packed
// members. "unvt.dat", the LON type table that goes with the LON tables, is
// a plain member that the player holds but does not read.
struct DatapointMember {
    const char *memberName;
    const char *jsonName;
    const FieldTable *fields;
};
inline constexpr DatapointMember datapointMembers[] = {
    {"dplonft.dat", "lonFt", &lonDatapointFields},
    {"dplonip.dat", "lonIp", &lonDatapointFields},
    {"dpmodTR.dat", "modbusTr", &modbusDatapointFields},
    {"dpmodTC.dat", "modbusTc", &modbusDatapointFields},
    {"dpmodRR.dat", "modbusRr", &modbusDatapointFields},
    {"dpmodRC.dat", "modbusRc", &modbusDatapointFields},
    {"dpbacip.dat", "bacnetIp", &bacnetDatapointFields},
    {"dpbacms.dat", "bacnetMstp", &bacnetDatapointFields},
    {"dpraw.dat", "raw", &rawDatapointFields},
};

// Records in place in their tables (see BasicRecord).
template <typename Byte>
class BasicRawDatapoint : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_RAW_DATAPOINT_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_RAW_DATAPOINT_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

template <typename Byte>
class BasicLonDatapoint : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_LON_DATAPOINT_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_LON_DATAPOINT_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

template <typename Byte>
class BasicModbusDatapoint : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_MODBUS_DATAPOINT_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_MODBUS_DATAPOINT_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

template <typename Byte>
class BasicBacnetDatapoint : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_BACNET_DATAPOINT_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_BACNET_DATAPOINT_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

using RawDatapoint = BasicRawDatapoint<uint8_t>;
using ConstRawDatapoint = BasicRawDatapoint<const uint8_t>;
using LonDatapoint = BasicLonDatapoint<uint8_t>;
using ConstLonDatapoint = BasicLonDatapoint<const uint8_t>;
using ModbusDatapoint = BasicModbusDatapoint<uint8_t>;
using ConstModbusDatapoint = BasicModbusDatapoint<const uint8_t>;
using BacnetDatapoint = BasicBacnetDatapoint<uint8_t>;
using ConstBacnetDatapoint = BasicBacnetDatapoint<const uint8_t>;

} // namespace vela
