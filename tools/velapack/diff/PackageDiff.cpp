/*
 * Compares two package archives and lists what differs, first member by member as stored bytes,
 * then record by record with names and paths. diffArchives runs both passes on one PackageDiff:
 * diffMembers decides whether the player reads a change, and RecordComparer explains it. The
 * comparer splits the tables of both packages into a Side each, aligns their records and builds
 * maps from old to new references before it compares a field. loadPackage and readArchive supply
 * the archives, from a project JSON file or a finished package.
 */
#include "PackageDiff.h"

#include "ProjectCompiler.h"
#include "graphics/PanelFont.h"
#include "package/AlarmRecords.h"
#include "package/BlockCodec.h"
#include "package/CalendarRecords.h"
#include "package/DatapointRecords.h"
#include "package/EventRecords.h"
#include "package/PanelSettings.h"
#include "package/SamplingRecords.h"
#include "package/ScheduleRecords.h"
#include "package/ScreenRecords.h"
#include "package/ScriptRecords.h"
#include "runtime/ProjectClass.h"

#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace velapack {

namespace {

// Object records nested in a record kind: alarm conditions, event actions,
// sampling channels, a script's trigger.
struct NestedRecords {
    // The nested records lie one after another from this byte of the outer record,
    // vela::objectRecordSize bytes each. A count of 0 means that the kind has none.
    size_t offset = 0;
    uint32_t count = 0;
    const char *name = nullptr;
    std::vector<const char *> preferred;   // the names of bytes that several fields share (diffFields)
};

// A table member whose records have one layout, by its project JSON section.
struct RecordKind {
    const char *member;
    // Selects how tableBytes reads the member: through readPackedMember, or as stored. A wrong
    // value here would make the records be cut from the wrong bytes.
    bool packed;
    const char *section;
    const vela::FieldTable *fields;
    NestedRecords nested;
};

const RecordKind settingsKind = {"settings.dat", false, "settings", &vela::settingsFields, {}};
const RecordKind layerKind = {"layers.dat", false, "layers", &vela::layerFields, {}};
const RecordKind objectKind = {"objects.dat", true, "objects", &vela::objectFields, {}};
// A script has a single nested record, its trigger, so its path gets no index (see compare).
const RecordKind scriptKind = {"script.dat", true, "scripts", &vela::scriptFields,
                               {vela::ScriptOffset::trigger, 1, "trigger", {"compareValue", "operator"}}};
const RecordKind commandKind = {"scriptcmd.dat", true, "commands", &vela::scriptCommandFields, {}};
// Kinds whose records are compared on their own, in report order.
const RecordKind tableKinds[] = {
    {"alarming.dat", true, "alarms", &vela::alarmFields,
     {vela::alarmConditionOffset, vela::maxAlarmConditions, "conditions", {"compareValue", "operator"}}},
    {"calendar.dat", false, "calendars", &vela::calendarFields, {}},
    {"events.dat", true, "events", &vela::eventFields, {vela::eventActionOffset, 32, "actions", {"operand", "operation"}}},
    {"schedule.dat", false, "schedules", &vela::scheduleFields, {}},
    {"sampling.dat", false, "samplings", &vela::samplingFields, {vela::samplingChannelOffset, 20, "channels", {}}},
};

// The names of the opcodes as `velapack build` takes them (ProjectCompiler).
QString opcodeText(uint16_t opcode)
{
    // An opcode without a name is still reported, by its number, so that a change to it does not
    // vanish from the report.
    const char *name = vela::opcodeName(opcode);
    return name ? QString::fromLatin1(name) : QStringLiteral("opcode %1").arg(opcode);
}

bool isPictureMember(const QString &name)
{
    // The endings are matched with case, so a name ending in ".QVP" is not taken for a picture.
    return name.endsWith(QLatin1String(".qvp")) || name.endsWith(QLatin1String(".tbg"))
        || name.endsWith(QLatin1String(".tsc"));
}

// The members the player reads: its tables, the preload list's fonts,
// pictures and sounds, the backgrounds and the slides.
bool playerReads(const QString &name)
{
    // Decides whether a change counts against DiffResult::same(). A new table that the player
    // reads has to be added here, or its changes would be reported as not read.
    static const QStringList tables = {
        QStringLiteral("settings.dat"), QStringLiteral("preload.dat"), QStringLiteral("strings.dat"),
        QStringLiteral("objects.dat"), QStringLiteral("layers.dat"), QStringLiteral("script.dat"),
        QStringLiteral("scriptcmd.dat"), QStringLiteral("alarming.dat"), QStringLiteral("calendar.dat"),
        QStringLiteral("events.dat"), QStringLiteral("schedule.dat"), QStringLiteral("sampling.dat")};
    for (const vela::DatapointMember &member : vela::datapointMembers)
        if (name == QLatin1String(member.memberName))
            return true;
    return tables.contains(name) || isPictureMember(name) || name.endsWith(QLatin1String(".qvf"))
        || name.endsWith(QLatin1String(".qvs"));
}

// The member's content as the player reads it: unpacked when it is a packed
// table, as stored otherwise.
QByteArray tableBytes(const vela::ProjectArchive &archive, const RecordKind &kind)
{
    const QString name = QString::fromLatin1(kind.member);
    return kind.packed ? archive.readPackedMember(name) : archive.readMember(name);
}

// A member's picture, when its header's size is one a panel could show
// (vela::maxPanelPixels: the pictures come from the packages).
QImage decodedPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The size comes from the header, before the pixels are decoded, so an oversized picture is
    // refused without memory being taken for it. The product is formed in 64 bits, because 70000 x
    // 70000 would overflow an int.
    const QSize size = reader.size();
    if (!size.isValid() || int64_t(size.width()) * size.height() > vela::maxPanelPixels)
        return QImage();
    // A picture that fails to decode stays null through the conversion, and callers test for that.
    // The common format makes the pixels of two pictures comparable.
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// "WxH -> WxH" and the pixels that differ, for two pictures that decode.
QString pictureSizes(const QByteArray &before, const QByteArray &after, QString *pixels)
{
    // An empty result means that at least one side did not decode; `pixels` is then left alone.
    const QImage a = decodedPicture(before), b = decodedPicture(after);
    if (a.isNull() || b.isNull())
        return QString();
    int changed = 0;
    // Runs over the larger of both sizes, and a pixel outside one picture counts as changed: 4x4
    // against 4x6 gives at least 8. The valid() tests come first so that pixel() is not asked for
    // a position outside.
    for (int y = 0; y < std::max(a.height(), b.height()); ++y)
        for (int x = 0; x < std::max(a.width(), b.width()); ++x)
            changed += !a.valid(x, y) || !b.valid(x, y) || a.pixel(x, y) != b.pixel(x, y);
    *pixels = QStringLiteral("%1 pixels changed").arg(changed);
    return QStringLiteral("%1x%2 -> %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
}

// Whether column x of row y of the glyph for `code` is ink; no glyph, no ink.
bool ink(const vela::PanelFont &font, int code, int x, int y)
{
    // A position outside the cell is blank rather than an error, which lets fontSizes compare two
    // cells of different size.
    if (!font.hasGlyph(uint8_t(code)) || x >= font.glyphWidth || y >= font.glyphHeight)
        return false;
    // The lowest bit of a byte is its leftmost column: x = 10 is bit 2 of the row's second byte.
    return (font.glyph(uint8_t(code))[size_t(y) * vela::glyphRowBytes + size_t(x / 8)] >> (x % 8)) & 1;
}

// "WxH -> WxH" glyph cells and the glyph pixels that differ over all codes,
// for two fonts that decode.
QString fontSizes(const QByteArray &before, const QByteArray &after, QString *pixels)
{
    vela::PanelFont a, b;
    if (!vela::decodeFont(reinterpret_cast<const uint8_t *>(before.constData()), size_t(before.size()), &a)
        || !vela::decodeFont(reinterpret_cast<const uint8_t *>(after.constData()), size_t(after.size()), &b)
        || !a.isDrawable() || !b.isDrawable())
        return QString();
    // The larger cell of the two is scanned, so ink that a smaller cell has no room for counts as
    // changed. Blank pixels added by a larger cell do not count.
    const int width = std::max(a.glyphWidth, b.glyphWidth), height = std::max(a.glyphHeight, b.glyphHeight);
    int changed = 0;
    for (int code = 0; code < 256; ++code)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                changed += ink(a, code, x, y) != ink(b, code, x, y);
    *pixels = QStringLiteral("%1 glyph pixels changed").arg(changed);
    return QStringLiteral("%1x%2 -> %3x%4 cells").arg(a.glyphWidth).arg(a.glyphHeight).arg(b.glyphWidth).arg(b.glyphHeight);
}

QString bytesText(int size)
{
    return QStringLiteral("%1 bytes").arg(size);
}

void diffMembers(const vela::ProjectArchive &oldArchive, const vela::ProjectArchive &newArchive, PackageDiff *diff)
{
    // Changes to members go through here, so the flag and the remark cannot disagree. The flag is
    // only ever set: one change that the player reads is enough.
    const auto note = [&](const QString &name, Change change) {
        diff->playerReadsChange = diff->playerReadsChange || playerReads(name);
        if (!playerReads(name))
            change.remark += QLatin1String(change.remark.isEmpty() ? "" : ", ") + QStringLiteral("not read by the player");
        diff->changes.append(change);
    };
    // memberNames and memberData run in parallel: the same index gives a member's name and its
    // bytes. Added and changed members come in the new package's order, removed ones after them.
    for (int k = 0; k < newArchive.memberNames.size(); ++k) {
        const QString &name = newArchive.memberNames[k];
        const QString path = QStringLiteral("member ") + name;
        const QByteArray &after = newArchive.memberData[k];
        const int old = oldArchive.memberNames.indexOf(name);
        if (old < 0) {
            note(name, {path, QStringLiteral("added"), QString(), bytesText(after.size())});
            continue;
        }
        const QByteArray &before = oldArchive.memberData[old];
        // Compares the stored bytes, so a packed table is compared in its packed form. It can be
        // listed here with no record change to follow if only the packing differs.
        if (before == after)
            continue;
        QString pixels;
        // The chosen function also fills `pixels`. For other members, and when a side does not
        // decode, `sizes` is empty and the byte counts stand alone.
        const QString sizes = isPictureMember(name)                   ? pictureSizes(before, after, &pixels)
                            : name.endsWith(QLatin1String(".qvf")) ? fontSizes(before, after, &pixels)
                                                                   : QString();
        Change change{path, QString(), bytesText(before.size()), bytesText(after.size())};
        if (!sizes.isEmpty())
            change.remark = QStringLiteral("%1, %2").arg(sizes, pixels);
        note(name, change);
    }
    for (int k = 0; k < oldArchive.memberNames.size(); ++k)
        if (!newArchive.memberNames.contains(oldArchive.memberNames[k]))
            note(oldArchive.memberNames[k], {QStringLiteral("member ") + oldArchive.memberNames[k],
                                             QStringLiteral("removed"), bytesText(oldArchive.memberData[k].size())});
}

// The strings of a string block and the offset each starts at.
struct StringList {
    // Parallel lists: offsets[k] is where texts[k] starts in the block. Records name a string by
    // that offset, not by its index.
    QList<QByteArray> texts;
    QList<uint32_t> offsets;
};

StringList splitStrings(const QByteArray &block)
{
    StringList list;
    // "On", NUL, "Off", NUL gives the texts On at 0 and Off at 3. Two NULs in a row give an empty
    // text with an offset of its own, and a last text without a NUL ends with the block.
    for (int start = 0; start < block.size();) {
        int end = block.indexOf('\0', start);
        if (end < 0)
            end = block.size();
        list.texts.append(block.mid(start, end - start));
        list.offsets.append(uint32_t(start));
        start = end + 1;
    }
    return list;
}

// Where an object or a command of a table lies: the record (layer or script)
// whose run [first, first + count) holds it.
struct Runs {
    // Parallel lists with one entry per layer or script, in table order, so the index found by
    // owner is the record's index.
    QList<uint32_t> first;
    QList<uint32_t> count;

    int owner(int index) const
    {
        // The test subtracts instead of adding first and count, since that sum could wrap around
        // in 32 bits. A run with first 5 and count 3 holds 5, 6 and 7. Where runs overlap, the
        // earlier record wins.
        for (int k = 0; k < first.size(); ++k)
            if (uint32_t(index) >= first[k] && uint32_t(index) - first[k] < count[k])
                return k;
        // No run holds the index; the path functions then fall back to the index in the whole
        // table.
        return -1;
    }
};

Runs runsOf(const QList<QByteArray> &records, const vela::RecordField &first, const vela::RecordField &count)
{
    Runs runs;
    for (const QByteArray &record : records) {
        // The record must be complete, as its fields are read at their offsets; splitRecords
        // delivers whole records.
        const auto *bytes = reinterpret_cast<const uint8_t *>(record.constData());
        runs.first.append(vela::readField<uint32_t>(bytes, first.offset, 1, 0));
        runs.count.append(vela::readField<uint32_t>(bytes, count.offset, 1, 0));
    }
    return runs;
}

// One package's view of the tables that name where records belong.
struct Side {
    // The order of these members matters: the constructor derives stringList from strings and the
    // runs from the record lists, and members are initialised in the order they are declared.
    QByteArray strings;
    StringList stringList;
    QList<QByteArray> layers, objects, scripts, commands;
    Runs layerRuns, scriptRuns;

    // The four field names have to stay in the field tables, because the result of find is
    // dereferenced at once.
    explicit Side(const vela::ProjectArchive &archive)
        : strings(archive.readPackedMember(QStringLiteral("strings.dat"))),
          stringList(splitStrings(strings)),
          layers(splitRecords(tableBytes(archive, layerKind), vela::layerRecordSize)),
          objects(splitRecords(tableBytes(archive, objectKind), vela::objectRecordSize)),
          scripts(splitRecords(tableBytes(archive, scriptKind), vela::scriptRecordSize)),
          commands(splitRecords(tableBytes(archive, commandKind), vela::scriptCommandSize)),
          layerRuns(runsOf(layers, *vela::layerFields.find("firstObject"), *vela::layerFields.find("objectCount"))),
          scriptRuns(runsOf(scripts, *vela::scriptFields.find("firstCommand"), *vela::scriptFields.find("commandCount")))
    {
    }

    QString objectPath(int index) const
    {
        // With layer 3 starting at object 10, object 12 becomes layers[3].objects[2]. An object in
        // no layer keeps its index in the table, as in objects[12].
        const int layer = layerRuns.owner(index);
        return layer < 0 ? QStringLiteral("objects[%1]").arg(index)
                         : QStringLiteral("layers[%1].objects[%2]").arg(layer).arg(uint32_t(index) - layerRuns.first[layer]);
    }
    QString commandPath(int index) const
    {
        // Counts like objectPath, but within the script whose run holds the command.
        const int script = scriptRuns.owner(index);
        return script < 0 ? QStringLiteral("commands[%1]").arg(index)
                          : QStringLiteral("scripts[%1].commands[%2]").arg(script).arg(uint32_t(index) - scriptRuns.first[script]);
    }
    // The first layer with an object that shows the string at `offset`.
    int layerShowing(uint32_t offset) const
    {
        // The offset must be one of this side's own string block. The search ends at the first
        // object with that offset, so the result is -1 when this object belongs to no layer, even
        // if a later one does.
        const vela::RecordField &textOffset = *vela::objectFields.find("textOffset");
        for (int k = 0; k < objects.size(); ++k)
            if (vela::readField<uint32_t>(reinterpret_cast<const uint8_t *>(objects[k].constData()), textOffset.offset, 1, 0)
                == offset)
                return layerRuns.owner(k);
        return -1;
    }
};

QString objectSummary(const QByteArray &record)
{
    // Objects are identified by type and corners, in place of the name that recordName finds for
    // other kinds.
    const vela::ConstObjectRecord object(reinterpret_cast<const uint8_t *>(record.constData()));
    return QStringLiteral("type %1 at (%2, %3)-(%4, %5)").arg(object.type()).arg(object.x1()).arg(object.y1())
        .arg(object.x2()).arg(object.y2());
}

QString operandText(const vela::ConstScriptCommand &command, int k)
{
    // k is 0, 1 or 2 for the operands a, b and c, which the record keeps in separate fields.
    const uint16_t kind = k == 0 ? command.kindA() : k == 1 ? command.kindB() : command.kindC();
    const uint16_t address = k == 0 ? command.addressA() : k == 1 ? command.addressB() : command.addressC();
    const uint32_t immediate = k == 0 ? command.immediateA() : k == 1 ? command.immediateB() : command.immediateC();
    const uint8_t bit = k == 0 ? command.bitA() : k == 1 ? command.bitB() : command.bitC();
    if (kind == vela::OperandKind::registerNumber)
        return QStringLiteral("{register %1}").arg(address);
    // Shown as signed: the stored value 0xFFFFFFFF prints as -1.
    if (kind == vela::OperandKind::immediate)
        return QStringLiteral("{constant %1}").arg(int32_t(immediate));
    if (kind == vela::OperandKind::text)
        return QStringLiteral("{text %1}").arg(address);
    // A flag test, unlike the comparisons above, so it comes after them: a kind that equals one of
    // those is settled before its bits are looked at. The remaining bits are printed as the type.
    if (kind & vela::OperandKind::indirect)
        return QStringLiteral("{indirect %1 type %2}").arg(address).arg(kind & ~vela::OperandKind::indirect);
    // An operand that is zero throughout is taken as unused and gives an empty string, which
    // commandText drops.
    if (kind == 0 && address == 0 && immediate == 0)
        return QString();
    // The bit is named when it is not zero, so bit 0 and no bit read alike.
    return bit ? QStringLiteral("{address %1 type %2 bit %3}").arg(address).arg(kind).arg(bit)
               : QStringLiteral("{address %1 type %2}").arg(address).arg(kind);
}

// A command as a line: its opcode name and its operands; a jump or branch
// with its distances instead of operand c.
QString commandText(const QByteArray &record)
{
    const vela::ConstScriptCommand command(reinterpret_cast<const uint8_t *>(record.constData()));
    QStringList words = {opcodeText(command.opcode())};
    // Jumps and branches have their distances printed in place of operand c, so the loop below
    // stops after a and b for them.
    const bool jumps = command.opcode() == vela::ScriptOpcode::jump || command.opcode() == vela::ScriptOpcode::branch;
    for (int k = 0; k < (jumps ? 2 : 3); ++k)
        words << operandText(command, k);
    if (jumps)
        words << QStringLiteral("jump %1 else %2").arg(command.jumpDistance()).arg(command.elseDistance());
    if (command.commandFlags())
        words << QStringLiteral("flags 0x%1").arg(command.commandFlags(), 0, 16);
    // Removes the empty strings of unused operands, which would otherwise leave double spaces in
    // the line.
    words.removeAll(QString());
    return words.join(QLatin1Char(' '));
}

// The record's name (its first text field), quoted; empty for a kind
// without one.
QString recordName(const RecordKind &kind, const QByteArray &record)
{
    // Goes by the order of the field table: the first field of kind Text is the name, whatever it
    // is called.
    for (const vela::RecordField &field : *kind.fields)
        if (field.kind == vela::FieldKind::Text)
            return quotedText(record.mid(int(field.offset), int(field.count)));
    return QString();
}

int layerOfPath(const QString &path)
{
    if (!path.startsWith(QLatin1String("layers[")))
        return -1;
    // Takes the digits between the brackets: in "layers[12].objects[3]" the first closing bracket
    // is at 9, so mid(7, 2) gives 12. A path such as "objects[5]" gives -1 above.
    return path.mid(7, path.indexOf(QLatin1Char(']')) - 7).toInt();
}

// Compares the records of two packages in two steps. The constructor splits and aligns strings,
// objects, commands and layers and fills the reference maps; run then goes through the tables and
// appends the changes. The maps must be complete before the first comparison, since a record of
// one table can refer to another. The archives and the PackageDiff are kept by reference and
// pointer and have to outlive the comparer.
class RecordComparer {
public:
    RecordComparer(const vela::ProjectArchive &oldArchive, const vela::ProjectArchive &newArchive, PackageDiff *diff)
        : oldArchive(oldArchive), newArchive(newArchive), old(oldArchive), neu(newArchive), diff(diff)
    {
        // The old strings come first; each side's offsets apply to its own block.
        texts = {old.strings, neu.strings};
        // The compiler stores each text once, in the order of first use: a
        // text used earlier than before moves, and stays the same string.
        stringPairs = alignRecords(old.stringList.texts, neu.stringList.texts);
        // Must follow the alignment and precede the map below, so that a moved text is mapped to
        // its new place instead of counting as removed and inserted.
        pairMovedRecords(old.stringList.texts, neu.stringList.texts, &stringPairs);
        // Maps offsets rather than indexes. If "Up" is put before "On" and "Off", the offset of
        // "On" goes from 0 to 3 and that of "Off" from 3 to 6.
        for (const RecordPair &pair : stringPairs)
            if (pair.oldIndex >= 0 && pair.newIndex >= 0)
                maps.strings.insert(old.stringList.offsets[pair.oldIndex], neu.stringList.offsets[pair.newIndex]);
        // Objects are matched by their bytes. One whose references shifted no longer matches, but
        // is still paired by its position between the matches around it.
        objectPairs = alignRecords(old.objects, neu.objects);
        maps.objects = indexMap(objectPairs);
        commandPairs = alignRecords(old.commands, neu.commands);
        maps.commands = indexMap(commandPairs);
        // These pairs are part of the result as well as the source of the layer map, so layers
        // inserted or removed keep their -1 here.
        diff->layers = alignRecords(old.layers, neu.layers);
        // Layer records hold their objects' first index: once the objects
        // moved, a layer is matched by its index.
        maps.layers = indexMap(diff->layers);
    }

    void run()
    {
        // The order of these calls is the order of the report. The steps append to the same list
        // and do not depend on each other.
        singleRecord(settingsKind);
        records(layerKind, old.layers, neu.layers, diff->layers, [](int k) { return QStringLiteral("layers[%1]").arg(k); });
        objects();
        strings();
        records(scriptKind, old.scripts, neu.scripts, alignRecords(old.scripts, neu.scripts),
                [](int k) { return QStringLiteral("scripts[%1]").arg(k); });
        commands();
        for (const RecordKind &kind : tableKinds)
            table(kind);
        // The kind is built on the spot from the member's description; its records lie packed and
        // have no nested records.
        for (const vela::DatapointMember &member : vela::datapointMembers)
            table({member.memberName, true, member.jsonName, member.fields, {}}, QStringLiteral("datapoints."));
    }

private:
    void singleRecord(const RecordKind &kind)
    {
        const QByteArray before = tableBytes(oldArchive, kind), after = tableBytes(newArchive, kind);
        // Compared only when both sides hold exactly one whole record, because the field offsets
        // would not be valid in a shorter one. The path is the section name without an index.
        if (before.size() == int(kind.fields->recordSize) && after.size() == before.size() && before != after)
            compare(kind, before, after, QString::fromLatin1(kind.section), -1);
    }

    void table(const RecordKind &kind, const QString &group = QString())
    {
        // The record size comes from the field table, and bytes after the last whole record are
        // not compared.
        const QList<QByteArray> before = splitRecords(tableBytes(oldArchive, kind), kind.fields->recordSize);
        const QList<QByteArray> after = splitRecords(tableBytes(newArchive, kind), kind.fields->recordSize);
        const QString prefix = group + QString::fromLatin1(kind.section);
        // The paths read like alarms[3], or datapoints., the section name and the index for a
        // datapoint table.
        records(kind, before, after, alignRecords(before, after), [&](int k) { return QStringLiteral("%1[%2]").arg(prefix).arg(k); });
    }

    // Reports a table's pairs: an inserted or changed record under its new index, a removed one
    // under its old index. Pairs with equal bytes are passed over, even if their index moved. The
    // layer is filled in for layer records alone, so that the report can link them to a picture.
    template <typename PathOf>
    void records(const RecordKind &kind, const QList<QByteArray> &before, const QList<QByteArray> &after,
                 const QList<RecordPair> &pairs, PathOf pathOf)
    {
        for (const RecordPair &pair : pairs) {
            if (pair.oldIndex < 0)
                diff->changes.append({pathOf(pair.newIndex), QStringLiteral("inserted"), QString(),
                                      recordName(kind, after[pair.newIndex]),
                                      kind.fields == &vela::layerFields ? pair.newIndex : -1});
            else if (pair.newIndex < 0)
                diff->changes.append({pathOf(pair.oldIndex), QStringLiteral("removed"), recordName(kind, before[pair.oldIndex])});
            else if (before[pair.oldIndex] != after[pair.newIndex])
                compare(kind, before[pair.oldIndex], after[pair.newIndex], pathOf(pair.newIndex),
                        kind.fields == &vela::layerFields ? pair.newIndex : -1);
        }
    }

    void compare(const RecordKind &kind, const QByteArray &before, const QByteArray &after, const QString &path, int layer)
    {
        const auto *a = reinterpret_cast<const uint8_t *>(before.constData());
        const auto *b = reinterpret_cast<const uint8_t *>(after.constData());
        const NestedRecords &nested = kind.nested;
        // For a kind without nested records both ends are 0, which makes the range empty.
        const size_t nestedEnd = nested.offset + nested.count * vela::objectRecordSize;
        diffFields(*kind.fields, a, b, path, layer, maps, texts, &diff->changes, nested.offset, nestedEnd);
        for (uint32_t k = 0; k < nested.count; ++k) {
            // Each nested record is compared with the field table of objects, at the same position
            // on both sides. A single one is named without an index, as in scripts[2].trigger,
            // several with one, as in alarms[4].conditions[1].
            const size_t at = nested.offset + k * vela::objectRecordSize;
            const QString where = nested.count == 1 ? QStringLiteral("%1.%2").arg(path, QLatin1String(nested.name))
                                                    : QStringLiteral("%1.%2[%3]").arg(path, QLatin1String(nested.name)).arg(k);
            diffFields(vela::objectFields, a + at, b + at, where, layer, maps, texts, &diff->changes, 0, 0,
                       nested.preferred);
        }
    }

    void objects()
    {
        for (const RecordPair &pair : objectPairs) {
            if (pair.oldIndex < 0) {
                const QString path = neu.objectPath(pair.newIndex);
                diff->changes.append({path, QStringLiteral("inserted"), QString(), objectSummary(neu.objects[pair.newIndex]),
                                      layerOfPath(path)});
            } else if (pair.newIndex < 0) {
                // No layer is given, since the path holds an old index and pictures are looked up
                // by the new one.
                diff->changes.append({old.objectPath(pair.oldIndex), QStringLiteral("removed"),
                                      objectSummary(old.objects[pair.oldIndex])});
            } else if (old.objects[pair.oldIndex] != neu.objects[pair.newIndex]) {
                // The new package gives the path and the layer, even when the old object belonged
                // to a different layer.
                const QString path = neu.objectPath(pair.newIndex);
                compare(objectKind, old.objects[pair.oldIndex], neu.objects[pair.newIndex], path, layerOfPath(path));
            }
        }
    }

    void strings()
    {
        for (const RecordPair &pair : stringPairs) {
            // A string is named by its new index; a removed one has none and is named by its old
            // index.
            const int index = pair.newIndex >= 0 ? pair.newIndex : pair.oldIndex;
            const QString path = QStringLiteral("strings[%1]").arg(index);
            // Pairs with equal text are skipped, so a string that only moved is not reported. An
            // inserted or changed text names the first layer found for it, which takes the new
            // side's offset.
            if (pair.oldIndex < 0)
                diff->changes.append({path, QStringLiteral("inserted"), QString(),
                                      quotedText(neu.stringList.texts[index]), neu.layerShowing(neu.stringList.offsets[index])});
            else if (pair.newIndex < 0)
                diff->changes.append({path, QStringLiteral("removed"), quotedText(old.stringList.texts[index])});
            else if (old.stringList.texts[pair.oldIndex] != neu.stringList.texts[index])
                diff->changes.append({path, QString(), quotedText(old.stringList.texts[pair.oldIndex]),
                                      quotedText(neu.stringList.texts[index]),
                                      neu.layerShowing(neu.stringList.offsets[index])});
        }
    }

    void commands()
    {
        // A changed command is reported as two whole lines, old and new, and not field by field;
        // its fields do not go through the reference maps.
        for (const RecordPair &pair : commandPairs) {
            if (pair.oldIndex < 0)
                diff->changes.append({neu.commandPath(pair.newIndex), QStringLiteral("inserted"), QString(),
                                      commandText(neu.commands[pair.newIndex])});
            else if (pair.newIndex < 0)
                diff->changes.append({old.commandPath(pair.oldIndex), QStringLiteral("removed"),
                                      commandText(old.commands[pair.oldIndex])});
            else if (old.commands[pair.oldIndex] != neu.commands[pair.newIndex])
                diff->changes.append({neu.commandPath(pair.newIndex), QString(), commandText(old.commands[pair.oldIndex]),
                                      commandText(neu.commands[pair.newIndex])});
        }
    }

    // References, not copies: run reads the remaining tables from the archives.
    const vela::ProjectArchive &oldArchive;
    const vela::ProjectArchive &newArchive;
    // Declared after the archives and built in the constructor's initialiser list, so they are
    // complete when its body aligns the records.
    const Side old, neu;
    PackageDiff *diff;
    DiffTexts texts;
    // Filled by the constructor and not changed after it; compare hands the maps to diffFields
    // with each record.
    ReferenceMaps maps;
    QList<RecordPair> stringPairs, objectPairs, commandPairs;
};

} // namespace

PackageDiff diffArchives(const vela::ProjectArchive &oldArchive, const vela::ProjectArchive &newArchive)
{
    PackageDiff diff;
    // Goes first, so the report names the changed members before the records in them.
    diffMembers(oldArchive, newArchive, &diff);
    RecordComparer(oldArchive, newArchive, &diff).run();
    return diff;
}

bool loadPackage(const QString &path, QByteArray *package, vela::ProjectArchive *archive, QString *error)
{
    // A project is compiled in memory, so it can be compared with a package without being built to
    // a file. The ending decides, in any case of letters; other names are read as packages.
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        QFile input(path);
        vela::CompiledProject project;
        if (!input.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot read the file").arg(path);
            return false;
        }
        if (!vela::compileProject(input.readAll(), path, QFileInfo(path).absolutePath(), &project, error))
            return false;
        *package = vela::packageFile(project, error);
        // The message from packageFile gets the path put in front; the new string is complete
        // before it replaces *error.
        if (package->isNull()) {
            *error = QStringLiteral("%1: %2").arg(path, *error);
            return false;
        }
    } else {
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot read the file").arg(path);
            return false;
        }
        *package = input.readAll();
    }
    // A compiled project takes the same way as a package from disk, so both are parsed under the
    // same rules. *package keeps its bytes even when this fails.
    return readArchive(*package, path, archive, error);
}

bool readArchive(const QByteArray &package, const QString &name, vela::ProjectArchive *archive, QString *error)
{
    const QByteArray unpacked = vela::BlockCodec::unpackBlock(package);
    // A block that does not unpack gives no bytes and is reported as NotFound without a call to
    // parse.
    const vela::PackageStatus status = unpacked.isEmpty() ? vela::PackageStatus::NotFound : archive->parse(unpacked);
    // The archive may be used only after true; on failure the message carries the name and the
    // reason, and a missing end marker has its own wording.
    if (status != vela::PackageStatus::Loaded) {
        *error = QStringLiteral("%1: the package does not load (%2)")
                     .arg(name, status == vela::PackageStatus::NoEndMarker ? QStringLiteral("end marker missing")
                                                                           : vela::packageStatusText(status));
        return false;
    }
    return true;
}

} // namespace velapack
