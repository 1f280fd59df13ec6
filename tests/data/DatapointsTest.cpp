// The datapoint unit on small tables: which tables load by protocolFlags,
// the raw defaults and the LON priming with their bounds, the send batch with
// its caps and immediate effects, and the marks a flush sets and reports.
#include "data/Datapoints.h"

#include "TraceRecorder.h"
#include "package/BlockCodec.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <string>
#include <vector>

namespace vela {
namespace {

// Zero-filled records serve the tests that look only at counts or marks: the bytes carry no value,
// address or flag.
QByteArray records(int count, size_t size)
{
    return QByteArray(count * int(size), '\0');
}

// A raw record of `type` at `address` with the initial value `value`.
QByteArray bytesOf(const std::vector<uint8_t> &record)
{
    // The constructor taking a pointer and a size copies the bytes, so the result stays valid
    // after the caller's vector is gone.
    return QByteArray(reinterpret_cast<const char *>(record.data()), int(record.size()));
}

// The length field is taken from the size of `value`, so a record with a wrong length has to be
// patched afterwards. Nothing here checks the size: keep `value` within the 184 bytes that a raw
// record holds.
QByteArray rawRecord(uint8_t type, uint32_t address, const QByteArray &value, uint8_t bit = 0)
{
    // The vector starts out zeroed, so value bytes beyond `value` read as 0 in the finished
    // record.
    std::vector<uint8_t> bytes(rawDatapointSize);
    // `raw` owns nothing: its setters write straight into `bytes`, which must stay alive and keep
    // its size until the copy at the end.
    const RawDatapoint raw(bytes.data());
    raw.setValueType(type);
    raw.setBitNumber(bit);
    raw.setValueLength(uint8_t(value.size()));
    raw.setAddress(address);
    for (int k = 0; k < value.size(); ++k)
        raw.setInitialValue(unsigned(k), uint8_t(value[k]));
    return bytesOf(bytes);
}

// `repeat` is what the send counter is loaded with when a send starts, and `update` is the count
// that priming continues from. With both left at 0 the record is idle and was never updated.
QByteArray lonRecord(uint32_t address, const QByteArray &value, uint32_t repeat = 0, uint32_t update = 0)
{
    std::vector<uint8_t> bytes(lonDatapointSize);
    const LonDatapoint lon(bytes.data());
    lon.setAddress(address);
    lon.setValueLength(uint32_t(value.size()));
    for (int k = 0; k < value.size(); ++k)
        lon.setInitialValue(unsigned(k), uint8_t(value[k]));
    lon.setRepeatCount(repeat);
    lon.setUpdateCounter(update);
    return bytesOf(bytes);
}

// Datapoint tables in an archive, each packed as the player finds them.
class Tables {
public:
    // Call this before load, which builds the archive from the members collected so far. Pass
    // `packed` as false for content that is stored plain, such as unvt.dat, or to plant bytes that
    // are no packed block.
    Tables &add(const char *name, const QByteArray &content, bool packed = true)
    {
        members.append({QLatin1String(name), packed ? BlockCodec::packBlock(content) : content});
        return *this;
    }
    // The unit after loadDatapoints with these flags.
    Datapoints &load(uint32_t protocolFlags)
    {
        QString error;
        // The flags under test do not come from this zeroed member; the unit is given the settings
        // object filled below. Because each call prepends the member again, load should run once
        // per Tables object.
        members.prepend({QStringLiteral("settings.dat"), QByteArray(int(settingsMemberSize), '\0')});
        // An EXPECT is used because ASSERT macros need a function returning void, and this one
        // returns the unit.
        EXPECT_EQ(archive.parse(writeArchive({}, members, &error)), PackageStatus::Loaded) << error.toStdString();
        settings.setProtocolFlags(protocolFlags);
        // The bytes of the two LON settings all differ, and so do the two Modbus bytes, so a
        // swapped field or byte order shows up in the block.
        settings.setLonSetting1(0x01020304);
        settings.setLonSetting2(0x05060708);
        settings.setModbusTSetting(0x55);
        settings.setModbusRSetting(0x66);
        // The unit writes into this object's block and reports to its log, so the Tables object
        // must stay in place and outlive it. everyTable can return one by value because no unit
        // exists before load.
        unit = std::make_unique<Datapoints>(block, settings, &log);
        unit->loadDatapoints(archive);
        return *unit;
    }

    QList<ArchiveMember> members;
    ProjectArchive archive;
    PanelSettings settings;
    SystemBlock block;
    TraceRecorder log;   // every kind: the unit reports marks only
    // Declared last so that it is destroyed first, while the block, settings and log that it was
    // built on still exist.
    std::unique_ptr<Datapoints> unit;
};

// Every table in the archive, each with a different number of records.
Tables everyTable()
{
    // The record counts differ so that a count tells which table was loaded: a LON count of 2 can
    // only be dplonip.dat, not dplonft.dat or the sum of both. The 100 bytes after the nine raw
    // records are less than one record and must not be counted.
    Tables tables;
    tables.add("dplonft.dat", records(1, lonDatapointSize))
        .add("dplonip.dat", records(2, lonDatapointSize))
        .add("unvt.dat", "lon types", false)
        .add("dpmodTR.dat", records(3, modbusDatapointSize))
        .add("dpmodTC.dat", records(4, modbusDatapointSize))
        .add("dpmodRR.dat", records(5, modbusDatapointSize))
        .add("dpmodRC.dat", records(6, modbusDatapointSize))
        .add("dpbacip.dat", records(7, bacnetDatapointSize))
        .add("dpbacms.dat", records(8, bacnetDatapointSize))
        .add("dpraw.dat", records(9, rawDatapointSize) + QByteArray(100, '\0'));
    return tables;
}

// Each case loads the same full archive under other flags, then checks the counts twice: as the
// unit returns them and, except for BACnet and raw, as it publishes them in the system block.
TEST(Datapoints, ProtocolFlagsChooseTheTables)
{
    struct Case {
        uint32_t flags;
        uint32_t lon, modbusTr, modbusTc, modbusRr, modbusRc, bacnet;
    };
    // The last case sets bits 1 to 8 together. Where two bits compete for one table, the later
    // choice wins there too: IP for LON with 2 records, MS/TP for BACnet with 8.
    const Case cases[] = {
        {0x000, 0, 0, 0, 0, 0, 0},
        {0x002, 1, 0, 0, 0, 0, 0},     // LON FT
        {0x006, 2, 0, 0, 0, 0, 0},     // both LON bits: the IP table replaces FT
        {0x080, 0, 3, 4, 0, 0, 0},     // Modbus TR/TC by bit 7
        {0x100, 0, 3, 4, 0, 0, 0},     // ... or bit 8
        {0x040, 0, 0, 0, 5, 6, 0},     // Modbus RR/RC by bit 6
        {0x008, 0, 0, 0, 0, 0, 7},     // BACnet IP
        {0x018, 0, 0, 0, 0, 0, 8},     // both BACnet bits: the MS/TP table
        {0x1FE, 2, 3, 4, 5, 6, 8},
    };
    for (const Case &c : cases) {
        // A fresh set for each case keeps tables and block values of the previous flags from
        // leaking into this one.
        Tables tables = everyTable();
        const Datapoints &unit = tables.load(c.flags);
        const SystemBlock &block = tables.block;
        EXPECT_EQ(unit.lonCount(), c.lon) << c.flags;
        EXPECT_EQ(unit.modbusTrCount(), c.modbusTr) << c.flags;
        EXPECT_EQ(unit.modbusTcCount(), c.modbusTc) << c.flags;
        EXPECT_EQ(unit.modbusRrCount(), c.modbusRr) << c.flags;
        EXPECT_EQ(unit.modbusRcCount(), c.modbusRc) << c.flags;
        EXPECT_EQ(unit.bacnetCount(), c.bacnet) << c.flags;
        EXPECT_EQ(unit.rawCount(), 9u) << c.flags;   // whole records only
        // The type table follows the LON bits: unvt.dat is in the archive for each case but is
        // loaded only along with a LON table.
        EXPECT_EQ(unit.lonTypeTable(), c.lon ? QByteArray("lon types") : QByteArray()) << c.flags;
        EXPECT_EQ(block.u32(SystemAddress::lonDatapointCount), c.lon) << c.flags;
        EXPECT_EQ(block.u32(SystemAddress::modbusTrCount), c.modbusTr) << c.flags;
        EXPECT_EQ(block.u32(SystemAddress::modbusTcCount), c.modbusTc) << c.flags;
        EXPECT_EQ(block.u32(SystemAddress::modbusRrCount), c.modbusRr) << c.flags;
        EXPECT_EQ(block.u32(SystemAddress::modbusRcCount), c.modbusRc) << c.flags;
        // The name depends on bit 1 alone. With 0x006 the IP table is in use and the name is still
        // FTT-10A, while with no LON bit at all it is ETHERNET PHY.
        const char *transceiver = (c.flags & 0x2) ? "FTT-10A" : "ETHERNET PHY";
        EXPECT_STREQ(reinterpret_cast<const char *>(block.data() + SystemAddress::transceiverName), transceiver);
        // These four settings reach the block whatever the flags are, even with LON and Modbus
        // switched off.
        EXPECT_EQ(block.u32(SystemAddress::lonSetting1), 0x01020304u);
        EXPECT_EQ(block.u32(SystemAddress::lonSetting2), 0x05060708u);
        EXPECT_EQ(block.u8(SystemAddress::modbusTSetting), 0x55);
        EXPECT_EQ(block.u8(SystemAddress::modbusRSetting), 0x66);
    }
}

// Absent members, a member that does not unpack and a table shorter than one record all end as an
// empty table, and loading carries on with the rest.
TEST(Datapoints, MissingOrBrokenMembersGiveEmptyTables)
{
    Tables tables;
    // The raw table unpacks well but is one byte short of a record, so it counts as 0 records
    // rather than a partial one.
    tables.add("dplonft.dat", "not a packed block", false).add("dpraw.dat", records(1, rawDatapointSize - 1));
    const Datapoints &unit = tables.load(0x1FE);
    EXPECT_EQ(unit.lonCount(), 0u);
    EXPECT_EQ(unit.bacnetCount(), 0u);
    EXPECT_EQ(unit.rawCount(), 0u);
    EXPECT_TRUE(unit.lonTypeTable().isEmpty());
}

TEST(Datapoints, RawDefaultsWriteTheirValues)
{
    Tables tables;
    // The value of a single bit is a yes or no, not a mask: 0xFF on bit 1 gives just 0x02, and the
    // value 1 on bit 17 further down still sets that bit.
    tables.add("dpraw.dat", rawRecord(ValueType::singleBit, 24, QByteArray(1, char(0xFF)), 1)
                                + rawRecord(ValueType::singleBit, 30, QByteArray(1, '\0'), 3)
                                + rawRecord(ValueType::unsigned32, 52, QByteArray("\x11\x22\x33\x44", 4))
                                + rawRecord(ValueType::text, 200, QByteArray("Hall"))
                                + rawRecord(ValueType::singleBit, 40, QByteArray(1, '\1'), 17)
                                + rawRecord(ValueType::unsigned8, 60, QByteArray()));
    tables.load(0);
    SystemBlock &block = tables.block;
    // This has to come after load, which creates the unit, and before applyRawDefaults, which is
    // what might clear the bit.
    block.setU8(30, 0x08);   // a zero bit value leaves the bit as it is
    tables.unit->applyRawDefaults();
    EXPECT_EQ(block.u8(24), 0x02);
    EXPECT_EQ(block.u8(30), 0x08);
    // The value bytes are copied in record order and read as little-endian, so 11 22 33 44 becomes
    // 0x44332211. The bytes checked next, 51 and 56, are the neighbours on both sides of 52..55.
    EXPECT_EQ(block.u32(52), 0x44332211u);
    EXPECT_EQ(block.u8(51), 0);
    EXPECT_EQ(block.u8(56), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(block.data() + 200), 4), "Hall");
    // Bit 17 is bit 1 of the byte two on, as every reader takes it.
    EXPECT_EQ(block.readValue(40, ValueType::singleBit, 17), 1);
    // 17 / 8 = 2 and 17 % 8 = 1, so the bit lands in byte 40 + 2 with the mask 0x02.
    EXPECT_EQ(block.u8(42), 0x02);
    EXPECT_EQ(block.u8(60), 0);
}

// The counterpart to the preset byte in the test above: from a cleared byte, a zero value must not
// set the bit either.
TEST(Datapoints, RawBitWithZeroValueStaysZero)
{
    Tables tables;
    tables.add("dpraw.dat", rawRecord(ValueType::singleBit, 24, QByteArray(1, '\0'), 1));
    tables.load(0);
    tables.unit->applyRawDefaults();
    EXPECT_EQ(tables.block.u8(24), 0);
}

// Values stay in the variable area (0..63999) and inside their record.
TEST(Datapoints, RawValuesStayInTheVariableArea)
{
    // 184 bytes fill the value field completely. The length byte is patched afterwards because
    // rawRecord would store the true size; 255 then claims 71 bytes more than the record has.
    QByteArray tooLong = rawRecord(ValueType::hexArray, 1000, QByteArray(184, '\x5A'));
    tooLong[3] = char(255);   // a length past the record
    Tables tables;
    // Each record probes one edge. 63996 + 4 = 64000 just fits, while 63998 + 4 = 64002 does not.
    // 0xFFFFFFFE + 4 wraps to 2 in 32 bits, so a check on the plain sum would let it through. Bit
    // 8 at 63999 has an address inside the area, but its byte is 64000.
    tables.add("dpraw.dat", rawRecord(ValueType::unsigned32, 63996, QByteArray("\1\2\3\4", 4))
                                + rawRecord(ValueType::unsigned32, 63998, QByteArray("\5\6\7\x08", 4))
                                + rawRecord(ValueType::unsigned8, 64000, QByteArray("\x09", 1))
                                + rawRecord(ValueType::unsigned32, 0xFFFFFFFE, QByteArray("\x0A\x0B\x0C\x0D", 4))
                                + rawRecord(ValueType::singleBit, 63999, QByteArray(1, '\1'), 8)
                                + tooLong);
    tables.load(0);
    SystemBlock &block = tables.block;
    // The snapshot is taken after load, which itself writes counts, settings and the transceiver
    // name to this area, so a later difference can only come from applyRawDefaults.
    const std::string systemArea(reinterpret_cast<const char *>(block.data()) + 64000, 1536);
    tables.unit->applyRawDefaults();
    EXPECT_EQ(block.u32(63996), 0x04030201u);          // ends at the last byte of the area
    EXPECT_EQ(block.u32(SystemAddress::clockYear), 0u); // the value at 63998 would pass it
    EXPECT_EQ(block.u8(1000 + 183), 0x5A);
    EXPECT_EQ(block.u8(1000 + 184), 0);                 // cut to the record's 184 bytes
    EXPECT_EQ(block.u8(SystemBlock::size - 2), 0);
    EXPECT_EQ(block.u8(1), 0);                          // no wrap at the end of the address range
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(block.data()) + 64000, 1536), systemArea);
}

// Values are copied to the block on the first run only, while the counters advance on each run.
// Record 0 starts with update counter 5 and repeat count 3: after one run update and pending are 6
// and the send counter is 3, after two runs update and pending are 7.
TEST(Datapoints, LonPrimingCopiesOnceAndCountsTwice)
{
    Tables tables;
    tables.add("dplonip.dat", lonRecord(100, QByteArray("\x21\x22", 2), 3, 5) + lonRecord(104, QByteArray("\x31", 1), 2, 0)
                                  + lonRecord(64000, QByteArray("\x41", 1)));
    tables.add("dpraw.dat", rawRecord(ValueType::unsigned16, 100, QByteArray("\x01\x02", 2)));
    Datapoints &unit = tables.load(0x6);
    // The order matters: both tables address byte 100, and the LON value must be the one that
    // remains.
    unit.applyRawDefaults();
    unit.primeLonDatapoints();
    SystemBlock &block = tables.block;
    EXPECT_EQ(block.u8(100), 0x21);   // a LON value overwrites a raw default
    EXPECT_EQ(block.u8(101), 0x22);
    EXPECT_EQ(block.u8(104), 0x31);
    EXPECT_EQ(block.u32(SystemAddress::clockYear), 0u);
    // The view is built anew at each call, so it reads the table as the unit has left it by then.
    auto lon = [&](uint32_t i) { return ConstLonDatapoint(reinterpret_cast<const uint8_t *>(unit.lonTable().constData()) + i * lonDatapointSize); };
    EXPECT_EQ(lon(0).updateCounter(), 6u);
    EXPECT_EQ(lon(0).pendingCounter(), 6u);
    EXPECT_EQ(lon(0).sendCounter(), 3u);
    EXPECT_EQ(lon(1).updateCounter(), 0u);   // a zero counter stays zero
    EXPECT_EQ(lon(1).pendingCounter(), 0u);
    EXPECT_EQ(lon(1).sendCounter(), 2u);

    // 0x77 stands for a value that changed after the start. A second priming that copied again
    // would set it back to 0x21.
    block.setU8(100, 0x77);
    unit.primeLonDatapoints();   // the second run: counters only
    EXPECT_EQ(block.u8(100), 0x77);
    EXPECT_EQ(lon(0).updateCounter(), 7u);
    EXPECT_EQ(lon(0).pendingCounter(), 7u);
}

TEST(Datapoints, LonValuesStayInsideTheirRecordAndTheArea)
{
    QByteArray longValue = lonRecord(2000, QByteArray(256, '\x66'));
    // With all bits set, 2000 + length wraps to 1999 in 32 bits, so the length must be cut to the
    // field before the end address is worked out.
    longValue.replace(int(LonDatapointOffset::valueLength), 4, "\xFF\xFF\xFF\xFF", 4);   // a length past the value field
    Tables tables;
    // A length past the field is cut, but a value that would leave the area is dropped whole:
    // 63900 + 200 = 64100 writes nothing, not even its first byte. 63999 + 1 = 64000 still fits.
    tables.add("dplonft.dat", longValue + lonRecord(63900, QByteArray(200, '\x77')) + lonRecord(63999, QByteArray(1, '\x12')));
    tables.load(0x2).primeLonDatapoints();
    const SystemBlock &block = tables.block;
    EXPECT_EQ(block.u8(2000 + 255), 0x66);
    EXPECT_EQ(block.u8(2000 + 256), 0);   // cut to the 256-byte value field
    EXPECT_EQ(block.u8(63900), 0);        // 200 bytes would pass 63999
    EXPECT_EQ(block.u8(63999), 0x12);
}

// Links: bits 0..15 the record, then the table's selector bit.
constexpr uint32_t bacnetLink = 1u << 19;
constexpr uint32_t modbusRrLink = 1u << 21;
constexpr uint32_t modbusTrLink = 1u << 23;
// Bit 18 selects the LON table as well; the test of pending updates uses it for its second mark.
constexpr uint32_t lonLink = 1u << 17;

// markForSend only collects Modbus records in the batch. The flag in the table and the report to
// the log come with flushSendBatch, once per record however often it was named.
TEST(Datapoints, ModbusRecordNamedTwiceInAPassIsMarkedOnce)
{
    Tables tables;
    tables.add("dpmodRR.dat", records(4, modbusDatapointSize)).add("dpmodTR.dat", records(4, modbusDatapointSize));
    // Bit 5 both loads the RR table and allows its marks, unlike bit 6, which loads it without
    // allowing them.
    Datapoints &unit = tables.load(0x20 | 0x80);
    SendBatch batch(touchBatchCaps);
    unit.markForSend(batch, modbusRrLink | 2);
    unit.markForSend(batch, modbusRrLink | 2);
    unit.markForSend(batch, modbusTrLink | 1);
    unit.markForSend(batch, modbusTrLink | 4);   // past the table
    EXPECT_EQ(batch.records(SendKind::modbusRr), std::vector<uint32_t>{2});
    EXPECT_EQ(batch.records(SendKind::modbusTr), std::vector<uint32_t>{1});
    // Byte 1 of a Modbus record holds its flags.
    EXPECT_EQ(uint8_t(unit.modbusRrTable()[2 * int(modbusDatapointSize) + 1]), 0);   // marks wait for the flush
    unit.flushSendBatch(batch);
    EXPECT_EQ(uint8_t(unit.modbusRrTable()[2 * int(modbusDatapointSize) + 1]), ModbusFlag::writeRequest);
    EXPECT_EQ(uint8_t(unit.modbusTrTable()[1 * int(modbusDatapointSize) + 1]), ModbusFlag::writeRequest);
    EXPECT_EQ(tables.log.events, (std::vector<std::string>{"mark modbusrr 2", "mark modbustr 1"}));
    // The flush also empties the batch, so a second flush would not mark the same records again.
    EXPECT_TRUE(batch.records(SendKind::modbusRr).empty());
}

// The cap limits marks, not copies. A task batch takes 48 BACnet records, yet markForSend copies
// the live bytes to the send bytes for the 49th as well.
TEST(Datapoints, FortyNinthBacnetRecordGetsItsCopiesButNoMark)
{
    std::vector<uint8_t> bacnet(50 * bacnetDatapointSize);
    for (int i = 0; i < 50; ++i) {
        const BacnetDatapoint record(bacnet.data() + i * bacnetDatapointSize);
        // A and B differ by 100 in each record, so swapped copies would show; the highest value,
        // 49 + 101 = 150, still fits a byte.
        record.setLiveByteA(uint8_t(i + 1));
        record.setLiveByteB(uint8_t(i + 101));
    }
    Tables tables;
    tables.add("dpbacms.dat", bytesOf(bacnet));
    Datapoints &unit = tables.load(0x10);
    SendBatch batch(taskBatchCaps);
    for (uint32_t i = 0; i < 49; ++i)
        unit.markForSend(batch, bacnetLink | i);
    unit.flushSendBatch(batch);
    auto record = [&](uint32_t i) {
        return ConstBacnetDatapoint(reinterpret_cast<const uint8_t *>(unit.bacnetTable().constData()) + i * bacnetDatapointSize);
    };
    // Three outcomes are expected: records 0 to 47 have copies and the flag, record 48 has the
    // copies 49 and 149 but no flag, and record 49, never named, keeps zeros.
    for (uint32_t i = 0; i < 50; ++i) {
        const bool added = i < 49;
        EXPECT_EQ(record(i).sendByteA(), added ? i + 1 : 0) << i;
        EXPECT_EQ(record(i).sendByteB(), added ? i + 101 : 0) << i;
        EXPECT_EQ(record(i).bacnetFlags(), i < 48 ? BacnetFlag::writeRequest : 0u) << i;
    }
    EXPECT_EQ(tables.log.events.size(), 48u);
    EXPECT_EQ(tables.log.events.back(), "mark bacnet 47");
}

// Of 40 records offered, 0 to 31 are kept and the rest are dropped without an error, so 32 is the
// first index missing.
TEST(Datapoints, TouchBatchHoldsThirtyTwoOfAKind)
{
    Tables tables;
    tables.add("dpmodRR.dat", records(40, modbusDatapointSize));
    Datapoints &unit = tables.load(0x20);
    SendBatch batch(touchBatchCaps);
    for (uint32_t i = 0; i < 40; ++i)
        unit.markForSend(batch, modbusRrLink | i);
    EXPECT_EQ(batch.records(SendKind::modbusRr).size(), 32u);
    EXPECT_FALSE(batch.contains(SendKind::modbusRr, 32));
}

// Unlike Modbus marks, the LON counters change inside markForSend, before the flush. The flush
// only reports the record, once, although it was marked twice.
TEST(Datapoints, LonMarkStartsASendOrCountsAPendingUpdate)
{
    Tables tables;
    // The tables are not primed here, since priming would already load the send counters and
    // record 0 would no longer be idle.
    tables.add("dplonft.dat", lonRecord(100, QByteArray(1, '\1'), 3) + lonRecord(104, QByteArray(1, '\1'), 2));
    Datapoints &unit = tables.load(0x2);
    auto lon = [&](uint32_t i) { return ConstLonDatapoint(reinterpret_cast<const uint8_t *>(unit.lonTable().constData()) + i * lonDatapointSize); };
    SendBatch batch(taskBatchCaps);
    unit.markForSend(batch, lonLink | 0);       // idle: starts sending its repeat count
    EXPECT_EQ(lon(0).sendCounter(), 3u);
    EXPECT_TRUE(batch.contains(SendKind::lon, 0));
    unit.markForSend(batch, (1u << 18) | 0);    // still sending: one more update behind it
    EXPECT_EQ(lon(0).pendingCounter(), 4u);
    EXPECT_EQ(batch.records(SendKind::lon).size(), 1u);
    unit.flushSendBatch(batch);
    EXPECT_EQ(tables.log.events, std::vector<std::string>{"mark lon 0"});
}

// Links that name no record of an enabled table do nothing.
TEST(Datapoints, LinksOutsideTheEnabledTablesDoNothing)
{
    struct Case {
        uint32_t flags;
        uint32_t link;
    };
    // Loading a table is not enough for a mark: the flags must also allow sending, the index must
    // lie inside the table and a selector bit must be set.
    const Case cases[] = {
        {0x1FE, 0},                          // no link
        {0x040, modbusRrLink | 0},           // RR loaded by bit 6, marked only with bit 5
        {0x1FE, bacnetLink | 8},             // past the MS/TP table's 8 records
        {0x1FE, bacnetLink | 0xFFFF},
        {0x1FE, lonLink | 2},                // past the IP table's 2 records
        {0x01E, modbusTrLink | 0},           // TR needs a bit from 7 up
        {0x1F8, lonLink | 0},                // LON off
        {0x1FE, 1u << 22},                   // no selector bit
    };
    for (const Case &c : cases) {
        Tables tables = everyTable();
        Datapoints &unit = tables.load(c.flags);
        // Marking can change BACnet send bytes and LON counters at once, so an empty batch does
        // not prove that nothing happened. These copies are compared with the tables at the end.
        const QByteArray bacnet = unit.bacnetTable(), lon = unit.lonTable();
        SendBatch batch(taskBatchCaps);
        unit.markForSend(batch, c.link);
        for (SendKind kind : {SendKind::bacnet, SendKind::modbusRr, SendKind::modbusTr, SendKind::lon})
            EXPECT_TRUE(batch.records(kind).empty()) << std::hex << c.flags << " " << c.link;
        unit.flushSendBatch(batch);
        EXPECT_TRUE(tables.log.events.empty());
        EXPECT_EQ(unit.bacnetTable(), bacnet);
        EXPECT_EQ(unit.lonTable(), lon);
    }
}

// A batch filled by hand with indexes past the tables sets no mark.
TEST(Datapoints, FlushSkipsIndexesPastTheTables)
{
    Tables tables;
    tables.add("dpmodRR.dat", records(1, modbusDatapointSize));
    Datapoints &unit = tables.load(0x20);
    SendBatch batch(taskBatchCaps);
    // Adding to the batch directly goes round the index checks of markForSend, so the flush has to
    // check each index itself. The RR table has one record and the other three have none, which
    // puts 7 past all of them.
    for (SendKind kind : {SendKind::bacnet, SendKind::modbusRr, SendKind::modbusTr, SendKind::lon})
        batch.add(kind, 7);
    unit.flushSendBatch(batch);
    EXPECT_TRUE(tables.log.events.empty());
    EXPECT_EQ(unit.modbusRrTable(), records(1, modbusDatapointSize));
}

} // namespace
} // namespace vela
