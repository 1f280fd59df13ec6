/*
 * Loads the datapoint tables from the project archive as byte arrays and changes their records in
 * place, through pointers that record() hands out. loadDatapoints has to run first, because the
 * counts that bound every later step come from the table sizes. applyRawDefaults and
 * primeLonDatapoints then put initial values into the variable area. At run time markForSend sorts
 * a link into the caller's SendBatch, and flushSendBatch turns the batch into write-request flags
 * and trace events. BACnet and LON records already change at marking, Modbus records only at the
 * flush.
 */
#include "data/Datapoints.h"

#include <algorithm>
#include <string>

namespace vela {
namespace {

// protocolFlags bits that marking needs beyond loading: Modbus RR records are
// marked only with bit 5 (the table loads with bit 5 or 6), Modbus TR records
// with any bit from 7 up.
constexpr uint32_t modbusRrMarking = 1u << 5;
constexpr uint32_t modbusTrMarking = ~0x7Fu;

QByteArray readTable(const ProjectArchive &archive, const char *name)
{
    return archive.readPackedMember(QLatin1String(name));
}

} // namespace

const char *sendKindName(SendKind kind)
{
    switch (kind) {
    case SendKind::bacnet: return "bacnet";
    case SendKind::modbusRr: return "modbusrr";
    case SendKind::modbusTr: return "modbustr";
    case SendKind::lon: return "lon";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

bool SendBatch::add(SendKind kind, uint32_t index)
{
    // The kind's numeric value picks both the list and its cap, so SendKind and the cap arrays
    // must keep the same order.
    std::vector<uint32_t> &records = held[size_t(kind)];
    if (contains(kind, index) || records.size() >= caps[size_t(kind)])
        return false;
    records.push_back(index);
    return true;
}

bool SendBatch::contains(SendKind kind, uint32_t index) const
{
    const std::vector<uint32_t> &records = held[size_t(kind)];
    return std::find(records.begin(), records.end(), index) != records.end();
}

void SendBatch::clear()
{
    // The caps stay, so the batch can be filled again.
    for (std::vector<uint32_t> &records : held)
        records.clear();
}

Datapoints::Datapoints(SystemBlock &block, const PanelSettings &settings, PanelTrace *trace)
    : block(block), settings(settings), protocolFlags(settings.protocolFlags()), trace(trace)
{
}

uint8_t *Datapoints::record(QByteArray &table, size_t recordSize, uint32_t index)
{
    // count() rounds down, so a cut-off last record is out of reach: a table of two and a half
    // records counts 2, and index 2 gives null.
    if (index >= count(table, recordSize))
        return nullptr;
    // The non-const data() detaches a shared QByteArray, so writes reach this table only. The
    // pointer holds until the table is assigned again.
    return reinterpret_cast<uint8_t *>(table.data()) + size_t(index) * recordSize;
}

void Datapoints::loadDatapoints(const ProjectArchive &archive)
{
    if (protocolFlags & ProtocolFlag::lonFt) {
        lonDatapoints = readTable(archive, "dplonft.dat");
        lonTypes = archive.readMember(QStringLiteral("unvt.dat"));
    }
    if (protocolFlags & ProtocolFlag::lonIp) {
        lonDatapoints = readTable(archive, "dplonip.dat");
        lonTypes = archive.readMember(QStringLiteral("unvt.dat"));
    }
    if (protocolFlags & ProtocolFlag::modbusT) {
        modbusTrDatapoints = readTable(archive, "dpmodTR.dat");
        modbusTcDatapoints = readTable(archive, "dpmodTC.dat");
    }
    if (protocolFlags & ProtocolFlag::modbusR) {
        modbusRrDatapoints = readTable(archive, "dpmodRR.dat");
        modbusRcDatapoints = readTable(archive, "dpmodRC.dat");
    }
    if (protocolFlags & ProtocolFlag::bacnetIp)
        bacnetDatapoints = readTable(archive, "dpbacip.dat");
    if (protocolFlags & ProtocolFlag::bacnetMstp)
        bacnetDatapoints = readTable(archive, "dpbacms.dat");
    rawDatapoints = readTable(archive, "dpraw.dat");
    // Has to follow the reads, since the counts are worked out from the loaded tables.
    writeFigures();
}

void Datapoints::writeFigures()
{
    block.setU32(SystemAddress::lonDatapointCount, lonCount());
    block.setU32(SystemAddress::lonSetting1, settings.lonSetting1());
    block.setU32(SystemAddress::lonSetting2, settings.lonSetting2());
    const char *transceiver = (protocolFlags & ProtocolFlag::lonFt) ? "FTT-10A" : "ETHERNET PHY";
    // "ETHERNET PHY" takes up all 12 characters.
    block.setText(SystemAddress::transceiverName, transceiver, 12);
    block.setU32(SystemAddress::modbusTrCount, modbusTrCount());
    block.setU32(SystemAddress::modbusTcCount, modbusTcCount());
    block.setU32(SystemAddress::modbusRrCount, modbusRrCount());
    block.setU32(SystemAddress::modbusRcCount, modbusRcCount());
    block.setU8(SystemAddress::modbusTSetting, settings.modbusTSetting());
    block.setU8(SystemAddress::modbusRSetting, settings.modbusRSetting());
}

void Datapoints::copyValue(uint32_t address, const uint8_t *value, uint32_t length)
{
    // All or nothing: a value that would cross the end of the area is dropped whole, not cut.
    if (!inVariableArea(address, length))
        return;
    std::copy(value, value + length, block.data() + address);
}

void Datapoints::applyRawDefaults()
{
    for (uint32_t i = 0; i < rawCount(); ++i) {
        const ConstRawDatapoint raw(record(rawDatapoints, rawDatapointSize, i));
        const uint32_t address = raw.address();
        if (!inVariableArea(address, 1))
            continue;
        if (raw.valueType() == ValueType::singleBit) {
            // A zero value leaves the bit as it is. The bit is taken as every
            // reader takes it: bit number / 8 bytes on from the address.
            const uint32_t bit = raw.bitNumber();
            // Bit 10 lies in the second byte, so 10 / 8 + 1 = 2 bytes must be in the area. At
            // address 63999 bit 7 can still be set, bit 8 is skipped.
            if (raw.initialValue(0) != 0 && inVariableArea(address, bit / 8 + 1))
                block.writeValue(address, ValueType::singleBit, 1, bit);
            continue;
        }
        // A length past the record would read the next record: cut to the record.
        const uint32_t length = std::min<uint32_t>(raw.valueLength(), maxRawValueLength);
        copyValue(address, raw.data() + RawDatapointOffset::initialValue, length);
    }
}

void Datapoints::primeLonDatapoints()
{
    for (uint32_t i = 0; i < lonCount(); ++i) {
        const LonDatapoint lon(record(lonDatapoints, lonDatapointSize, i));
        // Zero stays zero, while a counter of 4 becomes 5. The pending counter below reads the
        // raised value back from the record.
        if (lon.updateCounter() != 0)
            lon.setUpdateCounter(lon.updateCounter() + 1);
        lon.setPendingCounter(lon.updateCounter());
        // With a repeat count other than zero the record now counts as sending, so markLon will
        // not add it to a batch while the counter stands.
        lon.setSendCounter(lon.repeatCount());
        // A second run must not copy again, or it would overwrite values written to the variable
        // area since the first.
        if (!lonValuesCopied) {
            const uint32_t length = std::min(lon.valueLength(), maxLonValueLength);
            copyValue(lon.address(), lon.data() + LonDatapointOffset::initialValue, length);
        }
    }
    // Set after the loop so that the first run copies for every record. It is set for an empty
    // table too, so the tables must be loaded before the first run.
    lonValuesCopied = true;
}

void Datapoints::markForSend(SendBatch &batch, uint32_t link)
{
    const uint32_t index = link & DatapointLink::recordIndex;
    // The first kind bit found decides alone: a link with both the BACnet and the LON bit does
    // nothing when BACnet is disabled, and never falls through to LON.
    if (link & DatapointLink::bacnet) {
        if ((protocolFlags & (ProtocolFlag::bacnetIp | ProtocolFlag::bacnetMstp)) && index < bacnetCount())
            markBacnet(batch, index);
    } else if (link & DatapointLink::modbusRr) {
        if ((protocolFlags & modbusRrMarking) && index < modbusRrCount())
            batch.add(SendKind::modbusRr, index);
    } else if (link & DatapointLink::modbusTr) {
        if ((protocolFlags & modbusTrMarking) && index < modbusTrCount())
            batch.add(SendKind::modbusTr, index);
    } else if ((link & DatapointLink::lon) && (protocolFlags & (ProtocolFlag::lonFt | ProtocolFlag::lonIp))
               && index < lonCount()) {
        markLon(batch, index);
    }
}

// The byte copies happen at every add, also for a record the batch holds
// already or has no room for.
void Datapoints::markBacnet(SendBatch &batch, uint32_t index)
{
    // record() cannot give null here, because markForSend has checked the index against the count.
    const BacnetDatapoint bacnet(record(bacnetDatapoints, bacnetDatapointSize, index));
    bacnet.setSendByteA(bacnet.liveByteA());
    bacnet.setSendByteB(bacnet.liveByteB());
    batch.add(SendKind::bacnet, index);
}

// A record still sending counts one more update behind the send; an idle
// one starts sending its repeat count and joins the batch.
void Datapoints::markLon(SendBatch &batch, uint32_t index)
{
    const LonDatapoint lon(record(lonDatapoints, lonDatapointSize, index));
    // With a repeat count of 3, the first mark sets the send counter to 3 and joins the batch. A
    // second mark finds 3, sets the pending counter to 4 and adds nothing.
    if (lon.sendCounter() != 0) {
        lon.setPendingCounter(lon.sendCounter() + 1);
        return;
    }
    lon.setSendCounter(lon.repeatCount());
    batch.add(SendKind::lon, index);
}

void Datapoints::flushSendBatch(SendBatch &batch)
{
    // markForSend bounds what it adds; a batch filled by other hands is
    // bounded again here.
    for (uint32_t index : batch.records(SendKind::bacnet)) {
        uint8_t *bytes = record(bacnetDatapoints, bacnetDatapointSize, index);
        if (!bytes)
            continue;
        const BacnetDatapoint bacnet(bytes);
        // Or-ing the bit in keeps the record's other flags.
        bacnet.setBacnetFlags(bacnet.bacnetFlags() | BacnetFlag::writeRequest);
        report(SendKind::bacnet, index);
    }
    for (SendKind kind : {SendKind::modbusRr, SendKind::modbusTr}) {
        // Both Modbus tables share one record size and flag layout, so one loop serves them.
        QByteArray &table = kind == SendKind::modbusRr ? modbusRrDatapoints : modbusTrDatapoints;
        for (uint32_t index : batch.records(kind)) {
            uint8_t *bytes = record(table, modbusDatapointSize, index);
            if (!bytes)
                continue;
            const ModbusDatapoint modbus(bytes);
            modbus.setModbusFlags(uint8_t(modbus.modbusFlags() | ModbusFlag::writeRequest));
            report(kind, index);
        }
    }
    // LON records started sending when they joined; the flush only reports them.
    for (uint32_t index : batch.records(SendKind::lon))
        if (index < lonCount())
            report(SendKind::lon, index);
    // Without this the next flush would mark and report the same records again. The flags set in
    // the tables stay.
    batch.clear();
}

void Datapoints::report(SendKind kind, uint32_t index)
{
    // Record 7 of the RR table gives "mark modbusrr 7".
    if (trace)
        trace->traceEvent(TraceKind::marks, std::string("mark ") + sendKindName(kind) + " " + std::to_string(index));
}

} // namespace vela
