// The datapoint tables: which places of the variable area belong to network
// variables (LON, Modbus, BACnet) or to none (raw datapoints). At start-up
// the unit loads the tables that protocolFlags selects, writes their figures
// into the system block, puts the raw and LON initial values into the block
// and primes the LON counters. While the panel runs, a unit that writes a
// value with a datapoint link marks the linked record in a send batch and
// flushes the batch at the end of its pass.
//
// The player has no network transport: nothing reads the marks and counters
// (docs/datapoints.md says what a transport would read). Records come from
// the package, so every record index, address and length is bounded before
// use: a value never reaches past the variable area (0..63999) nor past its
// record.
#pragma once

#include "data/PanelTrace.h"
#include "data/SystemBlock.h"
#include "package/DatapointRecords.h"
#include "package/PanelSettings.h"
#include "package/ProjectArchive.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

namespace vela {

// The tables a send batch holds records of, in the order a flush marks them.
enum class SendKind { bacnet, modbusRr, modbusTr, lon };
constexpr size_t sendKindCount = 4;
// The kind's name in trace events ("mark KIND INDEX").
const char *sendKindName(SendKind kind);

// The most records of each kind (in SendKind order) one batch holds.
using SendBatchCaps = std::array<uint32_t, sendKindCount>;
constexpr SendBatchCaps touchBatchCaps = {32, 32, 32, 32};   // one touch action pass
constexpr SendBatchCaps taskBatchCaps = {48, 48, 48, 32};    // one schedule or delayed-action run

// The records one pass of a caller marked, each held once, up to the caps.
class SendBatch {
public:
    explicit SendBatch(const SendBatchCaps &caps) : caps(caps) {}
    // Adds the record unless the batch holds it already or its kind is full;
    // true when it was added.
    bool add(SendKind kind, uint32_t index);
    bool contains(SendKind kind, uint32_t index) const;
    const std::vector<uint32_t> &records(SendKind kind) const { return held[size_t(kind)]; }
    void clear();

private:
    SendBatchCaps caps;
    std::array<std::vector<uint32_t>, sendKindCount> held;
};

class Datapoints {
public:
    // `block`, `settings` and `trace` (may be null) outlive the unit; the
    // settings give protocolFlags and the words copied with the figures.
    Datapoints(SystemBlock &block, const PanelSettings &settings, PanelTrace *trace);

    // Reads the tables that protocolFlags selects: LON (FT, then IP, which
    // replaces it), Modbus TR/TC, Modbus RR/RC, BACnet IP, BACnet MS/TP (which
    // replaces IP), raw; then writes the figures into the system block: the
    // LON and Modbus counts, the transceiver name and the settings copies.
    void loadDatapoints(const ProjectArchive &archive);
    // Puts each raw record's initial value into the variable area.
    void applyRawDefaults();
    // Primes the LON counters and, on the first run only, puts the initial
    // values into the variable area. Start-up runs it once per LON flag set.
    void primeLonDatapoints();

    // Adds the record that `link` (a datapointLink word) names to `batch`,
    // with the immediate effect of its kind. Links to a table the protocol
    // flags do not enable, and indexes past a table, do nothing.
    void markForSend(SendBatch &batch, uint32_t link);
    // Sets the write-request marks of the batch's records, reports each mark
    // to the trace and empties the batch.
    void flushSendBatch(SendBatch &batch);

    // Records per table.
    uint32_t lonCount() const { return count(lonDatapoints, lonDatapointSize); }
    uint32_t modbusTrCount() const { return count(modbusTrDatapoints, modbusDatapointSize); }
    uint32_t modbusTcCount() const { return count(modbusTcDatapoints, modbusDatapointSize); }
    uint32_t modbusRrCount() const { return count(modbusRrDatapoints, modbusDatapointSize); }
    uint32_t modbusRcCount() const { return count(modbusRcDatapoints, modbusDatapointSize); }
    uint32_t bacnetCount() const { return count(bacnetDatapoints, bacnetDatapointSize); }
    uint32_t rawCount() const { return count(rawDatapoints, rawDatapointSize); }

    // The loaded tables, for a transport and for tests.
    const QByteArray &lonTable() const { return lonDatapoints; }
    const QByteArray &lonTypeTable() const { return lonTypes; }
    const QByteArray &modbusTrTable() const { return modbusTrDatapoints; }
    const QByteArray &modbusRrTable() const { return modbusRrDatapoints; }
    const QByteArray &bacnetTable() const { return bacnetDatapoints; }
    const QByteArray &rawTable() const { return rawDatapoints; }

private:
    static uint32_t count(const QByteArray &table, size_t recordSize) { return uint32_t(size_t(table.size()) / recordSize); }
    static uint8_t *record(QByteArray &table, size_t recordSize, uint32_t index);

    void writeFigures();
    // Copies `length` bytes to `address` when they all lie in the variable area.
    void copyValue(uint32_t address, const uint8_t *value, uint32_t length);
    void markLon(SendBatch &batch, uint32_t index);
    void markBacnet(SendBatch &batch, uint32_t index);
    void report(SendKind kind, uint32_t index);

    SystemBlock &block;
    const PanelSettings &settings;
    const uint32_t protocolFlags;
    PanelTrace *trace;
    bool lonValuesCopied = false;

    QByteArray lonDatapoints;
    QByteArray lonTypes;             // "unvt.dat", held for a transport, not read
    QByteArray modbusTrDatapoints;
    QByteArray modbusTcDatapoints;
    QByteArray modbusRrDatapoints;
    QByteArray modbusRcDatapoints;
    QByteArray bacnetDatapoints;
    QByteArray rawDatapoints;
};

} // namespace vela
