/*
 * Collects one-line messages about things in a project archive that the player would skip, cut or
 * leave silent. skippedReferences is the way in: it unpacks the screen tables, lays a ScreenTables
 * view over them and tests the objects layer by layer against the string block, the preload
 * counts, the panel size and the layer's own condition records. Datapoint values, sounds, scripts,
 * alarms, time programs and samplings follow, some of them handed to checks in other headers. The
 * checks share one list and append to it without stopping at a problem, so messages stand in the
 * order of the checks and an empty list means that nothing was found.
 */
#include "ReferenceCheck.h"
#include "AlarmCheck.h"
#include "SamplingCheck.h"
#include "ScriptCheck.h"
#include "TimeProgramCheck.h"

#include "audio/AudioDecoder.h"
#include "audio/SoundClass.h"
#include "data/Conditions.h"
#include "data/SystemBlock.h"
#include "data/ValueTypes.h"
#include "package/DatapointRecords.h"
#include "package/PanelSettings.h"
#include "package/PreloadList.h"
#include "package/ProjectArchive.h"
#include "package/ScreenRecords.h"

#include <QSize>
#include <QtEndian>
#include <algorithm>

namespace vela {
namespace {

// The font and picture slots that start-up fills from the preload list.
struct PreloadSlots {
    // Counts, not highest slot numbers: slots run from 0, so with 3 fonts the slots 0 to 2 are
    // filled and 3 is not.
    uint32_t fonts = 0;
    uint32_t pictures = 0;
};

PreloadSlots preloadSlots(const MemberView &member)
{
    const PreloadList list = readPreloadList(member);
    return {uint32_t(list.fonts.size()), uint32_t(list.pictures.size())};
}

// Condition-list records a full draw of the layer appends: condition objects
// (twice with the redraw-always flag), region controls of style 0 and
// animations that copy themselves; animation frames are not walked.
uint32_t conditionEntries(const ScreenTables &tables, uint32_t layer)
{
    // run.count is the part of the run inside the object array, which is why the records can be
    // dereferenced below without a null test.
    const ObjectRun run = tables.objectRun(layer);
    // The index is 64 bits wide so that adding a large frame count below ends the loop and cannot
    // wrap back to an earlier object.
    uint64_t entries = 0;
    for (uint64_t j = 0; j < run.count; ++j) {
        const ObjectRecord object = *tables.object(uint32_t(run.first + j));
        if (object.type() == ObjectType::condition)
            entries += (object.flags() & ObjectFlag::redrawAlways) ? 2 : 1;
        else if (object.type() == ObjectType::regionControl && object.style() == 0)
            entries += 1;
        else if (object.type() == ObjectType::animation) {
            entries += (object.flags() & ObjectFlag::conditionCopy) ? 1 : 0;
            // Steps over the frames that follow the animation. One at j = 3 with 4 frames moves j
            // to 7, and the loop's increment goes on at 8.
            j += object.count();
        }
    }
    // The list holds no more than its capacity, so a condition number above that is reported
    // however many records the layer would append.
    return uint32_t(std::min<uint64_t>(entries, ConditionList::capacity));
}

bool drawsText(uint8_t type)
{
    // List texts need a font but are absent from usesString, so their string offset is not tested.
    return type == ObjectType::text || type == ObjectType::valueDisplay || type == ObjectType::listText;
}

bool usesString(const ObjectRecord &object)
{
    if (object.type() == ObjectType::text)
        return true;
    // System texts and hex arrays are printed without a format string.
    return object.type() == ObjectType::valueDisplay && object.valueType() != ValueType::systemText
        && object.valueType() != ValueType::hexArray;
}

bool isPicture(uint8_t type)
{
    return type == ObjectType::picture || type == ObjectType::picture27;
}

// A packed member: its content, and a problem when it is there but
// does not unpack (the player then runs with an empty table).
QByteArray packedMember(const ProjectArchive &archive, const char *name, QStringList *problems)
{
    const QString memberName = QLatin1String(name);
    const QByteArray content = archive.readPackedMember(memberName);
    const MemberView member = archive.findMember(memberName);
    // A member that is absent or has no bytes gives no message. The test is for null, not empty,
    // so content that is empty but not null passes too.
    if (member.found() && member.size > 0 && content.isNull())
        problems->append(QStringLiteral("%1 does not unpack; the player takes it as empty").arg(memberName));
    return content;
}

// An object of a layer placed where its origin says (a pop-up centred on the
// touch point moves, so it is not checked) whose box leaves the panel: the
// player draws it cut at the panel's edge.
void checkObjectPlace(const ScreenTables &tables, QSize panel, uint32_t layer, const ObjectRecord &object,
                      const QString &where, QStringList *problems)
{
    const LayerRecord record = *tables.layer(layer);
    // The panel size is empty when the settings did not load; there is then no edge to compare
    // with.
    if (panel.isEmpty() || (record.layerFlags() & LayerFlag::centreOnTouch))
        return;
    // The two corners may be stored in either order, and the sums are 64 bits wide so that an
    // extreme origin cannot overflow. With origin 700, x1 150 and x2 20 the box spans 720 to 850.
    // Corners are inclusive: on a panel 800 wide, 799 still fits and 800 is reported.
    const int64_t left = int64_t(record.originX()) + std::min(object.x1(), object.x2());
    const int64_t right = int64_t(record.originX()) + std::max(object.x1(), object.x2());
    const int64_t top = int64_t(record.originY()) + std::min(object.y1(), object.y2());
    const int64_t bottom = int64_t(record.originY()) + std::max(object.y1(), object.y2());
    if (left < 0 || top < 0 || right >= panel.width() || bottom >= panel.height())
        problems->append(where + QStringLiteral("its box %1,%2 to %3,%4 leaves the %5 x %6 panel; the player "
                                                "draws it cut")
                                     .arg(left).arg(top).arg(right).arg(bottom).arg(panel.width()).arg(panel.height()));
}

// Needs a layer below the layer count and j below that layer's run.count, since the records are
// dereferenced untested. The tests are independent, so one object can give several messages.
void checkObject(const ScreenTables &tables, const PreloadSlots &preload, QSize panel, uint32_t layer, uint32_t j,
                 uint32_t conditions, QStringList *problems)
{
    const ObjectRun run = tables.objectRun(layer);
    const ObjectRecord object = *tables.layerObject(layer, j);
    // Gives both positions: j within the layer and the index in the whole object array. Object 5
    // of a run that starts at 40 is record 45.
    const QString where = QStringLiteral("layer %1 object %2 (record %3): ").arg(layer).arg(j).arg(run.first + j);
    checkObjectPlace(tables, panel, layer, object, where, problems);
    if (usesString(object) && !tables.hasString(object.textOffset()))
        problems->append(where + QStringLiteral("string offset %1 is past the string block (%2 bytes)")
                                     .arg(object.textOffset()).arg(tables.stringBlockSize()));
    if (drawsText(object.type()) && object.fontSlot() >= preload.fonts)
        problems->append(where + QStringLiteral("font slot %1 is not filled (%2 fonts preloaded)")
                                     .arg(object.fontSlot()).arg(preload.fonts));
    // pictureRef is compared as a slot number only when the pictureSlot flag is set.
    if (isPicture(object.type()) && (object.flags() & ObjectFlag::pictureSlot) && object.pictureRef() >= preload.pictures)
        problems->append(where + QStringLiteral("picture slot %1 is not filled (%2 pictures preloaded)")
                                     .arg(object.pictureRef()).arg(preload.pictures));
    // Condition 0 always passes, and numbers count from 1: with 3 entries, 1 to 3 pass and 4 is
    // reported. The total is for the whole layer, so an object may name an entry that a later
    // object appends.
    if (object.condition() > conditions)
        problems->append(where + QStringLiteral("condition %1 is past the condition list (%2 entries)")
                                     .arg(object.condition()).arg(conditions));
    // Frames take the places j + 1 to j + count, and the last must still be in the run. In a run
    // of 10, an animation at 6 may have 3 frames (7 to 9); a fourth would be at 10.
    if (object.type() == ObjectType::animation && uint64_t(j) + object.count() >= run.count)
        problems->append(where + QStringLiteral("its %1 frames run past the layer's objects").arg(object.count()));
}

// Where a datapoint's start-up value would land: `length` bytes at
// `address`, cut to `maxLength` bytes, all inside the variable area.
void checkDatapointValue(const QString &where, uint32_t address, uint32_t length, uint32_t maxLength,
                         QStringList *problems)
{
    if (length > maxLength)
        problems->append(where + QStringLiteral("value length %1 is past the record; the player copies %2 bytes")
                                     .arg(length).arg(maxLength));
    // The length is cut first, as the player copies no more than that. It counts as at least 1, so
    // the address of a zero-length value is tested as well.
    if (!inVariableArea(address, std::max(std::min(length, maxLength), 1u)))
        problems->append(where + QStringLiteral("address %1 puts its value outside the variable area (0..63999); "
                                                "the player does not write it")
                                     .arg(address));
}

// Raw and LON records whose start-up values the player would not write, in
// every datapoint table present.
void checkDatapoints(const ProjectArchive &archive, QStringList *problems)
{
    for (const DatapointMember &table : datapointMembers) {
        const QByteArray records = packedMember(archive, table.memberName, problems);
        const auto *bytes = reinterpret_cast<const uint8_t *>(records.constData());
        // Rounds down, so a partial record at the end is not read; a member that is absent or did
        // not unpack gives 0 records.
        const uint32_t count = uint32_t(size_t(records.size()) / table.fields->recordSize);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t *record = bytes + size_t(i) * table.fields->recordSize;
            const QString where = QStringLiteral("%1 record %2: ").arg(QLatin1String(table.memberName)).arg(i);
            // The kind of table is told by which field description it points to. Tables of other
            // kinds are still unpacked, so a failure to unpack is reported, but their records are
            // not looked at.
            if (table.fields == &rawDatapointFields) {
                const ConstRawDatapoint raw(record);
                // A bit lands in the byte bitNumber / 8 on from its address.
                const uint32_t bitBytes = raw.bitNumber() / 8u + 1;
                // bitBytes is passed as both length and limit, so the length message cannot appear
                // for a bit. Bit 13 lies in the second byte (13 / 8 + 1 = 2), so at address 63999
                // it falls outside.
                if (raw.valueType() == ValueType::singleBit)
                    checkDatapointValue(where, raw.address(), bitBytes, bitBytes, problems);
                else
                    checkDatapointValue(where, raw.address(), raw.valueLength(), maxRawValueLength, problems);
            } else if (table.fields == &lonDatapointFields) {
                const ConstLonDatapoint lon(record);
                checkDatapointValue(where, lon.address(), lon.valueLength(), maxLonValueLength, problems);
            }
        }
    }
}

// The preloaded sounds and every member with the sound extension: each must
// decode, or the player leaves it silent.
void checkSounds(const ProjectArchive &archive, QStringList *problems)
{
    QStringList names;
    for (const QByteArray &name : readPreloadList(archive.findMember(QStringLiteral("preload.dat"))).sounds)
        names.append(QString::fromLatin1(name));
    // Preloaded names are already in the list, so such a member is not decoded a second time here.
    for (const QString &name : archive.memberNames)
        if (name.contains(QLatin1String(".qvs")) && !names.contains(name))
            names.append(name);
    QString error;
    // One decoder serves all the sounds and writes its messages into `error` by reference; `error`
    // is declared before it and so outlives it.
    AudioDecoder decoder(SoundClass::sampleRate, 1, [&](const QString &text) { error = text; });
    for (const QString &name : names) {
        const QByteArray data = archive.readMember(name);
        if (data.isEmpty()) {
            problems->append(QStringLiteral("sound %1 is preloaded but not in the package").arg(name));
            continue;
        }
        // Set anew for each sound: it replaces the text left by the previous one and is the reason
        // given when the decoder yields nothing without a message.
        error = QStringLiteral("no samples");
        const QByteArray *samples = decoder.decode(&data);
        if (!samples || samples->isEmpty())
            problems->append(QStringLiteral("sound %1 does not decode (%2); the player leaves it silent").arg(name, error));
    }
}

} // namespace

QStringList skippedReferences(const ProjectArchive &archive)
{
    QStringList problems;
    // The table views get pointers to these local arrays, so the arrays must stay alive and in
    // place until the last check has run.
    QByteArray objects = packedMember(archive, "objects.dat", &problems);
    const QByteArray strings = packedMember(archive, "strings.dat", &problems);
    QByteArray layers = archive.readMember(QStringLiteral("layers.dat"));
    const ScreenTables tables(&objects, &layers, &strings);
    const PreloadSlots preload = preloadSlots(archive.findMember(QStringLiteral("preload.dat")));
    const MemberView settingsMember = archive.findMember(QStringLiteral("settings.dat"));
    PanelSettings settings;
    // Sizes are capped before the cast because a value above INT32_MAX could turn negative, making
    // the QSize empty and switching off the place check. Settings that do not load give an empty
    // size on purpose.
    const QSize panel = settings.load(settingsMember.data, settingsMember.size)
        ? QSize(int(std::min<uint32_t>(settings.panelWidth(), INT32_MAX)),
                int(std::min<uint32_t>(settings.panelHeight(), INT32_MAX)))
        : QSize();

    if (tables.layerCount() > maxLayerRecords)
        problems.append(QStringLiteral("layers.dat has %1 layers; above %2 the player takes the last layer as 0")
                            .arg(tables.layerCount()).arg(maxLayerRecords));
    for (uint32_t layer = 0; layer < tables.layerCount(); ++layer) {
        const ObjectRun run = tables.objectRun(layer);
        // With 100 objects in the array, a run stored as 20 objects from 90 is reported as 90 to
        // 109 with 10 skipped. The 10 that remain are still checked below.
        if (run.isCut())
            problems.append(QStringLiteral("layer %1: objects %2 to %3 run past the object array (%4 objects); "
                                           "%5 are skipped")
                                .arg(layer).arg(run.first).arg(uint64_t(run.first) + run.storedCount - 1)
                                .arg(tables.objectCount()).arg(run.storedCount - run.count));
        const uint32_t conditions = conditionEntries(tables, layer);
        // Animation frames are visited here as objects of their own, unlike in conditionEntries.
        for (uint32_t j = 0; j < run.count; ++j)
            checkObject(tables, preload, panel, layer, j, conditions, &problems);
    }
    checkDatapoints(archive, &problems);
    checkSounds(archive, &problems);
    // Unpacked in its own statement, so a message about script.dat comes before one about
    // scriptcmd.dat; the order in which call arguments are evaluated is not fixed.
    const QByteArray scriptHeaders = packedMember(archive, "script.dat", &problems);
    checkScripts(scriptHeaders, packedMember(archive, "scriptcmd.dat", &problems), &problems);
    checkAlarms(packedMember(archive, "alarming.dat", &problems), tables.layerCount(), &problems);
    // Of these three members only events.dat is unpacked; the other two are read as stored.
    checkTimePrograms(archive.readMember(QStringLiteral("calendar.dat")), packedMember(archive, "events.dat", &problems),
                      archive.readMember(QStringLiteral("schedule.dat")), tables.layerCount(), &problems);
    checkSamplings(archive.readMember(QStringLiteral("sampling.dat")), ConstScreenTables(&objects, &layers, &strings),
                   &problems);
    return problems;
}

} // namespace vela
