/*
 * Changes a project archive field by field, so that it still parses as an archive while its
 * records carry extreme values. load() must succeed first: it keeps the members as they came and a
 * working copy, unpacked where needed, of each record table it knows and of the string block. Each
 * mutate() call then picks one place in those copies, and calls add up. archive() writes the
 * members out again, with the touched copies in place of the originals. The random choices come
 * from the caller's generator, so the same loaded bytes and generator state give the same change.
 */
#include "RecordMutator.h"

#include "PanelRun.h"
#include "data/Conditions.h"
#include "data/SystemBlock.h"
#include "package/AlarmRecords.h"
#include "package/BlockCodec.h"
#include "package/CalendarRecords.h"
#include "package/DatapointRecords.h"
#include "package/EventRecords.h"
#include "package/PanelSettings.h"
#include "package/PreloadList.h"
#include "package/SamplingRecords.h"
#include "package/ScheduleRecords.h"
#include "package/ScreenRecords.h"
#include "package/ScriptRecords.h"

#include <algorithm>
#include <cstdio>

namespace vela {
namespace {

// The members whose records the mutator knows, and whether they are packed.
struct RecordMember {
    const char *name;
    // Set when the member's bytes are a BlockCodec block: load() then unpacks them and
    // buildArchive() packs them again. Otherwise the records are the member's bytes themselves.
    bool packed;
    const FieldTable *fields;
};
const std::vector<RecordMember> &recordMembers()
{
    static const std::vector<RecordMember> members = [] {
        std::vector<RecordMember> list = {
            {"settings.dat", false, &settingsFields},
            {"layers.dat", false, &layerFields},
            {"objects.dat", true, &objectFields},
            {"script.dat", true, &scriptFields},
            {"scriptcmd.dat", true, &scriptCommandFields},
            {"events.dat", true, &eventFields},
            {"alarming.dat", true, &alarmFields},
            {"calendar.dat", false, &calendarFields},
            {"schedule.dat", false, &scheduleFields},
            {"sampling.dat", false, &samplingFields},
        };
        for (const DatapointMember &datapoints : datapointMembers)
            list.push_back({datapoints.memberName, true, datapoints.fields});
        return list;
    }();
    return members;
}

// Gives 0 to count - 1. A count of 0 gives 0 instead of dividing by zero, so a caller that indexes
// with the result must rule out an empty range itself.
uint32_t pick(std::mt19937 &random, uint32_t count)
{
    return count == 0 ? 0 : uint32_t(random() % count);
}

template <size_t N>
uint32_t pickFrom(std::mt19937 &random, const uint32_t (&values)[N])
{
    return values[pick(random, N)];
}

// The largest and smallest number of the field's width and signedness.
uint32_t widthLimit(const RecordField &field, bool maximum)
{
    const uint32_t bits = 8 * field.width;
    // Shifting a 32-bit one by 32 is undefined, so the four-byte width has its own case.
    const uint32_t allOnes = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    if (!field.isSigned)
        return maximum ? allOnes : 0;
    // For a signed one-byte field signBit is 0x80: the maximum is 0x7F (127) and the minimum is
    // 0x80, which reads as -128 once setField has stored its single byte.
    const uint32_t signBit = 1u << (bits - 1);
    return maximum ? signBit - 1 : signBit;   // the negative limit, cut to the width
}

} // namespace

bool RecordMutator::load(const QByteArray &bytes)
{
    ProjectArchive parsed;
    // Leaving before anything is cleared keeps the state of an earlier load intact when the new
    // bytes do not parse.
    if (parsed.parse(bytes) != PackageStatus::Loaded)
        return false;
    uint32_t memberCount = 0;
    readArchiveHeader(bytes, &header, &memberCount);
    members.clear();
    tables.clear();
    // The order of the parsed archive is kept, so an index found in parsed.memberNames is valid in
    // members too.
    for (int k = 0; k < parsed.memberNames.size(); ++k)
        members.append({parsed.memberNames[k], parsed.memberData[k]});
    for (const RecordMember &known : recordMembers()) {
        const int index = parsed.memberNames.indexOf(QLatin1String(known.name));
        if (index < 0)
            continue;
        const QByteArray &data = parsed.memberData[index];
        Table table{index, known.packed, known.fields, known.packed ? BlockCodec::unpackBlock(data) : data};
        // A table without a record is left out, because mutate() picks a record from whichever
        // table it draws and needs at least one there.
        if (table.records() > 0)
            tables.push_back(table);
    }
    stringMember = parsed.memberNames.indexOf(QStringLiteral("strings.dat"));
    strings = stringMember < 0 ? QByteArray() : BlockCodec::unpackBlock(parsed.memberData[stringMember]);
    // False also for an archive that parses but has none of the known records; mutate() indexes
    // tables without checking and must not be called then.
    return !tables.empty();
}

// Null when the member is absent or was left out by load() for having no records, so callers treat
// both as a count of 0.
RecordMutator::Table *RecordMutator::table(const char *name)
{
    for (Table &t : tables)
        if (members[t.member].name == QLatin1String(name))
            return &t;
    return nullptr;
}

uint32_t RecordMutator::interestingValue(const RecordField &field, std::mt19937 &random)
{
    const Table *settings = table("settings.dat");
    const uint8_t *settingsBytes = settings ? reinterpret_cast<const uint8_t *>(settings->bytes.constData()) : nullptr;
    // The size is read from the working copy, so an earlier mutation of the settings moves the
    // coordinates chosen here; 480 x 272 serves only when there is no settings table.
    const uint32_t panelWidth = settings ? readField<uint32_t>(settingsBytes, SettingsOffset::panelWidth, 1, 0) : 480;
    const uint32_t panelHeight = settings ? readField<uint32_t>(settingsBytes, SettingsOffset::panelHeight, 1, 0) : 272;
    const Table *layers = table("layers.dat");
    const Table *objects = table("objects.dat");
    const uint32_t layerCount = layers ? layers->records() : 0;
    const uint32_t objectCount = objects ? objects->records() : 0;
    const uint32_t stringSize = uint32_t(strings.size());

    // Half of the picks are the kind's own values, the other half common ones.
    if (random() % 2) {
        // A kind without a case leaves the switch and gets one of the common values below.
        switch (field.kind) {
        case FieldKind::Coordinate: {
            // Negative numbers are made by unsigned wrap-around: for a width of 480, 0u -
            // panelWidth is the bit pattern of -480, and the last entry runs from 0 - 240 = -240
            // to 960 - 240 = 720.
            const uint32_t values[] = {panelWidth, panelHeight, panelWidth - 1, panelHeight - 1, panelWidth + 1,
                                       0u - panelWidth, 0u - panelHeight, 32767, 0xFFFF8000u,
                                       pick(random, 2 * panelWidth + 1) - panelWidth / 2};
            return pickFrom(random, values);
        }
        case FieldKind::Layer: {
            // The last valid index, the first invalid one and the table's limits. With no layers,
            // layerCount - 1 wraps to 0xFFFFFFFF, which is one more index out of range.
            const uint32_t values[] = {pick(random, layerCount + 1), layerCount - 1, layerCount, noLayer,
                                       maxLayerRecords - 1, maxLayerRecords};
            return pickFrom(random, values);
        }
        case FieldKind::Object: {
            const uint32_t values[] = {pick(random, objectCount + 1), objectCount - 1, objectCount, 0xFFFFFFF0u};
            return pickFrom(random, values);
        }
        case FieldKind::String: {
            const uint32_t values[] = {pick(random, stringSize + 1), stringSize - 1, stringSize, 0xFFFFFFFFu};
            return pickFrom(random, values);
        }
        case FieldKind::FontSlot: {
            const uint32_t limit = preloadFontLimit;
            const uint32_t values[] = {pick(random, limit), limit - 1, limit};
            return pickFrom(random, values);
        }
        case FieldKind::PictureSlot: {
            const uint32_t limit = preloadPictureLimit;
            const uint32_t values[] = {pick(random, limit + 2), limit - 1, limit, limit + 1,
                                       0x80000000u | uint32_t(random())};
            return pickFrom(random, values);
        }
        case FieldKind::Condition: {
            const uint32_t limit = ConditionList::capacity;
            const uint32_t values[] = {pick(random, limit + 2), limit, limit + 1, 1};
            return pickFrom(random, values);
        }
        case FieldKind::Address: {
            // The ends of the block and of its variable area (datapoint values end below 64000).
            const uint32_t values[] = {SystemBlock::size - 1, SystemBlock::size - 2, SystemBlock::size - 4,
                                       SystemBlock::size, 64000 + 4 * pick(random, 400), pick(random, SystemBlock::size),
                                       63999, 64000 - maxLonValueLength,
                                       SystemAddress::pressedBits, 0xFFFFFFFFu - pick(random, 8)};
            return pickFrom(random, values);
        }
        case FieldKind::Calendar:
        case FieldKind::Event: {
            const Table *targets = table(field.kind == FieldKind::Calendar ? "calendar.dat" : "events.dat");
            const uint32_t count = targets ? targets->records() : 0;
            const uint32_t values[] = {pick(random, count + 1), count - 1, count, count + 1, 0xFFFFFFFFu};
            return pickFrom(random, values);
        }
        case FieldKind::ValueType: {
            const uint32_t values[] = {pick(random, 19), 32, 34, 36, pick(random, 256)};
            return pickFrom(random, values);
        }
        default:
            break;
        }
    }
    // Values wider than the field are allowed, since setField keeps the low bytes only: 0x7FFFFFFF
    // in a two-byte field becomes 0xFFFF.
    const uint32_t values[] = {0, 1, 0xFFFFFFFFu, widthLimit(field, true), widthLimit(field, false),
                               0x7FFFFFFFu, 0x80000000u, pick(random, 32), uint32_t(random())};
    return pickFrom(random, values);
}

void RecordMutator::setField(uint8_t *record, const RecordField &field, std::mt19937 &random)
{
    // Three bytes in four are 0x20 to 0xFF and the fourth is zero, so a text usually ends early,
    // and a short field may have no zero at all.
    if (field.kind == FieldKind::Text) {
        // Text without its zero byte, or cut short.
        for (uint32_t k = 0; k < field.size(); ++k)
            record[field.offset + k] = random() % 4 ? uint8_t(0x20 + pick(random, 0xE0)) : 0;
        return;
    }
    const uint32_t value = interestingValue(field, random);
    // A field may be an array: one of its elements is changed. With offset 16, width 4 and count 3
    // the write starts at 16, 20 or 24.
    const uint32_t at = field.offset + field.width * pick(random, field.count);
    // Low byte first, the order of the records; writing single bytes also needs no alignment of
    // the record.
    for (uint32_t b = 0; b < field.width; ++b)
        record[at + b] = uint8_t(value >> (8 * b));
}

void RecordMutator::flipBytes(QByteArray *bytes, std::mt19937 &random)
{
    if (bytes->isEmpty())
        return;
    // One to four single-bit flips. The length stays the same, and two flips of the same bit
    // cancel out.
    for (uint32_t n = 1 + pick(random, 4); n > 0; --n)
        bytes->data()[pick(random, uint32_t(bytes->size()))] ^= char(1u << pick(random, 8));
}

void RecordMutator::mutate(std::mt19937 &random)
{
    if (!strings.isEmpty() && random() % 16 == 0) {
        flipBytes(&strings, random);
        stringsChanged = true;
        return;
    }
    // Tables are drawn evenly, whatever their size, so the settings are changed as often as a
    // table of many objects.
    Table &t = tables[pick(random, uint32_t(tables.size()))];
    t.changed = true;
    // The non-const data() detaches the byte array first, so a table that shares its bytes with
    // members does not alter the original.
    uint8_t *record = reinterpret_cast<uint8_t *>(t.bytes.data()) + pick(random, t.records()) * t.fields->recordSize;
    if (random() % 8 == 0) {
        QByteArray bytes(reinterpret_cast<const char *>(record), int(t.fields->recordSize));
        flipBytes(&bytes, random);
        std::copy(bytes.begin(), bytes.end(), record);
        return;
    }
    // The field table's address tells which kind of record this is. The draws that fail fall
    // through to the record's own top-level fields.
    if (t.fields == &alarmFields && random() % 2)
        return mutateAlarmCondition(record, random);
    if (t.fields == &samplingFields && random() % 2)
        return mutateSampling(record, random);
    if (t.fields == &eventFields && random() % 4 != 0)
        return mutateEventAction(record, random);
    // A script's trigger is a condition record inside the script header.
    const bool trigger = t.fields == &scriptFields && random() % 2;
    // The trigger has the layout of an object record, so its fields are taken from objectFields
    // and counted from the trigger's start.
    const FieldTable &fields = trigger ? objectFields : *t.fields;
    setField(trigger ? record + ScriptOffset::trigger : record, *(fields.begin() + pick(random, uint32_t(fields.size()))),
             random);
}

// An alarm group holds a condition record and a text per condition; a text
// may name a block address ("%[ddddd]"), near the limit of 65501 or past it.
void RecordMutator::mutateAlarmCondition(uint8_t *group, std::mt19937 &random)
{
    // Drawn from all the slots, so a condition that the group does not use may be the one changed.
    const uint32_t i = pick(random, maxAlarmConditions);
    if (random() % 4 == 0) {
        const uint32_t addresses[] = {65500, 65501, 99999, 0, pick(random, 65501)};
        char text[alarmTextLength + 1];
        std::snprintf(text, sizeof text, "%%[%05u]", pickFrom(random, addresses));
        // Eight characters, as in "%[65501]", without the zero that snprintf adds: what followed
        // in the old text stays behind them.
        std::copy(text, text + 8, alarmText(group, i));
        return;
    }
    setField(alarmCondition(group, i).data(), *(objectFields.begin() + pick(random, uint32_t(objectFields.size()))),
             random);
}

// An event holds up to 32 actions, each an object record: a field of one
// of the actions it counts (or, one time in eight, of one past them).
void RecordMutator::mutateEventAction(uint8_t *event, std::mt19937 &random)
{
    const ConstEventRecord record(event);
    // An event that counts no actions also draws from all the slots, as there is no counted one to
    // pick.
    const uint32_t j = random() % 8 == 0 || record.actions() == 0 ? pick(random, maxEventActions)
                                                                  : pick(random, record.actions());
    setField(event + eventActionOffset + j * objectRecordSize,
             *(objectFields.begin() + pick(random, uint32_t(objectFields.size()))), random);
}

// A sampling's counts near the bounds of its buffer (rows x channels
// against valueCount), or a field of one of its channel records.
void RecordMutator::mutateSampling(uint8_t *sampling, std::mt19937 &random)
{
    const SamplingRecord record(sampling);
    if (random() % 2) {
        setField(record.channel(pick(random, maxSamplingChannels)).data(),
                 *(objectFields.begin() + pick(random, uint32_t(objectFields.size()))), random);
        return;
    }
    // Multiplied in 64 bits, as either count may already be mutated. With 8 rows of 3 channels the
    // candidates are 24, 23 and 96; a product of 0 makes the second one 0xFFFFFFFF.
    const uint64_t needed = uint64_t(record.rowCount()) * record.channelCount();
    const uint32_t values[] = {uint32_t(needed), uint32_t(needed - 1), uint32_t(needed * 4), maxSampleValues,
                               maxSampleValues + 1};
    switch (pick(random, 4)) {
    case 0:
        record.setValueCount(pickFrom(random, values));
        break;
    case 1:
        // 0 to maxSamplingChannels + 1, so both no channels and one too many occur.
        record.setChannelCount(pick(random, maxSamplingChannels + 2));
        break;
    case 2:
        record.setRowCount(pickFrom(random, {0u, 1u, 7u, 8u, 80u, 0xFFFFFFFFu}));
        break;
    default:
        record.setSamplePeriod(pickFrom(random, {0u, 1u, 2u, maxSamplePeriod, maxSamplePeriod + 1}));
        break;
    }
}

QByteArray RecordMutator::archive(size_t maxSize) const
{
    // Stored blocks come first, and compression is tried only when they exceed maxSize. The second
    // result is returned without a size check, so it can still be longer than maxSize.
    const QByteArray stored = buildArchive(true);
    return size_t(stored.size()) <= maxSize ? stored : buildArchive(false);
}

QByteArray RecordMutator::buildArchive(bool stored) const
{
    const auto pack = [stored](const QByteArray &content) {
        return stored ? storedBlock(content) : BlockCodec::packBlock(content);
    };
    // Works on a copy of the list: members keeps the loaded bytes, and a member that was not
    // touched goes out exactly as it came in, without being repacked.
    QList<ArchiveMember> changed = members;
    for (const Table &t : tables)
        if (t.changed)
            changed[t.member].data = t.packed ? pack(t.bytes) : t.bytes;
    if (stringMember >= 0 && stringsChanged)
        changed[stringMember].data = pack(strings);
    QString error;
    return writeArchive(header, changed, &error);
}

} // namespace vela
