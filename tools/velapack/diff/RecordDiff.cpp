/*
 * Compares two records of one layout and appends a Change for each difference it reports, with
 * both values already formatted as text. diffFields drives the work: it walks the field table,
 * sends text fields to diffText, passes other fields element by element through fieldValue and
 * formatValue, and reports what is left as raw bytes. Reference maps suppress numbers that differ
 * only because their target was renumbered. lineOf later turns a finished Change into one line of
 * output.
 */
#include "RecordDiff.h"

#include "graphics/BdfFont.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace velapack {

namespace {

// Text fields that hold several texts back to back: each text is compared
// and named on its own [bytes per text].
struct TextRow {
    const char *field;
    uint32_t length;
    const char *path;   // %1: the text's index
};
// A text field that is not listed here is taken as a single text filling the whole field.
const TextRow textRows[] = {
    {"alarmTexts", 32, "conditions[%1].text"},
    {"dayTexts", 16, "dayTexts[%1]"},
};

// Number fields shown in hex, as the project JSON writes them: colours,
// flag words, links, and the floats stored as their bit patterns.
bool shownInHex(const QString &name)
{
    static const QStringList hexNames = {QStringLiteral("minValue"), QStringLiteral("maxValue"),
                                         QStringLiteral("threshold"), QStringLiteral("datapointLink")};
    // "olour" lacks its first letter so that this case-sensitive test matches both "colour" and
    // "Colour".
    return name.contains(QLatin1String("olour")) || name.endsWith(QLatin1String("Flags"))
        || name == QLatin1String("flags") || name.endsWith(QLatin1String("Options")) || hexNames.contains(name);
}

// Reads element k of a field; a width other than 1 or 2 is read as four bytes.
int64_t fieldValue(const vela::RecordField &field, const uint8_t *record, unsigned k)
{
    const uint32_t offset = field.offset, count = field.count;
    switch (field.width) {
    case 1: return field.isSigned ? vela::readField<int8_t>(record, offset, count, k)
                                  : vela::readField<uint8_t>(record, offset, count, k);
    case 2: return field.isSigned ? vela::readField<int16_t>(record, offset, count, k)
                                  : vela::readField<uint16_t>(record, offset, count, k);
    default: return field.isSigned ? vela::readField<int32_t>(record, offset, count, k)
                                   : vela::readField<uint32_t>(record, offset, count, k);
    }
}

// The text at `offset` of a string block, quoted; the number when the offset
// lies outside the block.
QString stringAt(const QByteArray &strings, int64_t offset)
{
    if (offset < 0 || offset >= strings.size())
        return QString::number(offset);
    return quotedText(strings.mid(int(offset)));
}

QString formatValue(const vela::RecordField &field, const uint8_t *record, unsigned k, const QByteArray &strings)
{
    const int64_t value = fieldValue(field, record, k);
    const QString name = QString::fromLatin1(field.name);
    // The lowest byte is printed first: 0x04030201 starts with 1 and ends with 4.
    if (field.kind == vela::FieldKind::IpAddress)
        return QStringLiteral("%1.%2.%3.%4").arg(value & 0xFF).arg((value >> 8) & 0xFF).arg((value >> 16) & 0xFF)
            .arg((value >> 24) & 0xFF);
    if (field.kind == vela::FieldKind::String)
        return stringAt(strings, value);
    // The mask cuts the widened value back to the field's own bytes, so a signed two-byte -1
    // prints as 0xFFFF and not as sixteen digits. The one must be 64 bits wide, because a
    // four-byte field shifts it by 32. Padding gives two digits per byte: a one-byte 10 becomes
    // 0x0A.
    if (shownInHex(name))
        return QStringLiteral("0x") + QString::number(uint64_t(value) & ((uint64_t(1) << (8 * field.width)) - 1), 16)
                                          .toUpper()
                                          .rightJustified(int(2 * field.width), QLatin1Char('0'));
    return QString::number(value);
}

// The map that a reference field's values go through, or null.
const QHash<uint32_t, uint32_t> *mapFor(const vela::RecordField &field, const ReferenceMaps &maps)
{
    switch (field.kind) {
    case vela::FieldKind::Object: return &maps.objects;
    case vela::FieldKind::Layer: return &maps.layers;
    case vela::FieldKind::String: return &maps.strings;
    // firstCommand is recognised by its name, since its kind does not mark it as a reference.
    default: return QLatin1String(field.name) == QLatin1String("firstCommand") ? &maps.commands : nullptr;
    }
}

QString fieldPath(const QString &path, const QString &name)
{
    return path.isEmpty() ? name : path + QLatin1Char('.') + name;
}

void diffText(const vela::RecordField &field, const uint8_t *oldRecord, const uint8_t *newRecord, const QString &path,
              int layer, QList<Change> *changes)
{
    const QString name = QString::fromLatin1(field.name);
    uint32_t length = field.count;
    QString textPath = name;
    for (const TextRow &row : textRows)
        if (name == QLatin1String(row.field))
            length = row.length, textPath = QString::fromLatin1(row.path);
    // Only whole texts are visited, and both records must hold field.count bytes from the field's
    // offset.
    for (uint32_t start = 0; start + length <= field.count; start += length) {
        const QByteArray before(reinterpret_cast<const char *>(oldRecord) + field.offset + start, int(length));
        const QByteArray after(reinterpret_cast<const char *>(newRecord) + field.offset + start, int(length));
        if (before == after)
            continue;
        // A field with one text keeps its plain name. Otherwise the index comes from the byte
        // position: in alarmTexts, start 64 with length 32 gives conditions[2].text.
        const QString where = length == field.count ? name : textPath.arg(start / length);
        changes->append({fieldPath(path, where), QString(), quotedText(before), quotedText(after), layer});
    }
}

QString byteList(const uint8_t *bytes, size_t count)
{
    QStringList list;
    for (size_t k = 0; k < count; ++k)
        list << QString::number(bytes[k]);
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString lineOf(const Change &change)
{
    QString line = change.path + QStringLiteral(": ");
    if (change.note.isEmpty())
        line += change.oldValue + QStringLiteral(" -> ") + change.newValue;
    else
        line += change.note + QLatin1Char(' ') + (change.note == QLatin1String("removed") ? change.oldValue : change.newValue);
    // A removed item has only its old value to show; other notes go with the new one.
    if (!change.remark.isEmpty())
        line += QStringLiteral(" (") + change.remark + QLatin1Char(')');
    // An empty value would leave a space after the note.
    return line.trimmed();
}

QString quotedText(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        // The text ends at the first zero byte, or at the end of the bytes if there is none.
        // stringAt relies on this, as it passes everything from its offset to the end of the
        // block.
        if (c == '\0')
            break;
        // A code without a positive Unicode value becomes the replacement character, so it still
        // shows up in the text.
        const int unicode = vela::unicodeForPanelCode(uint8_t(c));
        text += unicode > 0 ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&unicode), 1) : QChar(0xFFFD);
    }
    // A JSON string: quotes, backslashes and control characters escaped.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The text was wrapped in an array to get a JSON document; this cuts the two brackets off
    // again, so ["abc"] leaves "abc" with its quotes.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Both records must have at least fields.recordSize bytes, and every field must lie within that
// size. Entries are appended, so what `changes` already holds stays.
void diffFields(const vela::FieldTable &fields, const uint8_t *oldRecord, const uint8_t *newRecord,
                const QString &path, int layer, const ReferenceMaps &maps, const DiffTexts &texts,
                QList<Change> *changes, size_t skipFrom, size_t skipTo, const std::vector<const char *> &preferred)
{
    // Order decides which of several overlapping fields gets to report a change: preferred names
    // come first, then the rest in table order. Names the table does not know are passed over.
    std::vector<const vela::RecordField *> order;
    for (const char *name : preferred)
        if (const vela::RecordField *field = fields.find(name))
            order.push_back(field);
    for (const vela::RecordField &field : fields)
        if (std::find(order.begin(), order.end(), &field) == order.end())
            order.push_back(&field);
    // Bytes that a field already stands for: a field sharing bytes with an
    // earlier one (an alias) reports only bytes that no earlier field did.
    std::vector<bool> covered(fields.recordSize, false);
    // The range is half open and cut off at the record's end. Marking it as covered keeps it out
    // of the raw byte report below as well.
    for (size_t b = skipFrom; b < skipTo && b < fields.recordSize; ++b)
        covered[b] = true;
    for (const vela::RecordField *entry : order) {
        const vela::RecordField &field = *entry;
        // One changed, uncovered byte is enough for the whole field to be compared.
        bool fresh = false;
        for (uint32_t b = field.offset; b < field.offset + field.size(); ++b)
            fresh = fresh || (!covered[b] && oldRecord[b] != newRecord[b]);
        if (!fresh)
            continue;
        // Marked before the values are compared, so a reference that merely moved does not come
        // back through an alias or as raw bytes.
        for (uint32_t b = field.offset; b < field.offset + field.size(); ++b)
            covered[b] = true;
        if (field.kind == vela::FieldKind::Text) {
            diffText(field, oldRecord, newRecord, path, layer, changes);
            continue;
        }
        const QHash<uint32_t, uint32_t> *map = mapFor(field, maps);
        const QString name = QString::fromLatin1(field.name);
        for (unsigned k = 0; k < field.count; ++k) {
            const int64_t before = fieldValue(field, oldRecord, k), after = fieldValue(field, newRecord, k);
            // With 3 mapped to 5, an old 3 and a new 5 mean the same target and are not reported.
            // contains() is needed because value() gives 0 for an unknown key, which would make an
            // unmapped 7 that became 0 look moved.
            const bool moved = map && map->contains(uint32_t(before)) && map->value(uint32_t(before)) == uint32_t(after);
            if (before == after || moved)
                continue;
            const QString where = field.count == 1 ? name : QStringLiteral("%1[%2]").arg(name).arg(k);
            changes->append({fieldPath(path, where), QString(), formatValue(field, oldRecord, k, texts.oldStrings),
                             formatValue(field, newRecord, k, texts.newStrings), layer});
        }
    }
    // Bytes that no field names, as the JSON's raw keys set them.
    for (size_t b = 0; b < fields.recordSize;) {
        if (covered[b] || oldRecord[b] == newRecord[b]) {
            ++b;
            continue;
        }
        // Neighbouring changed bytes are joined into one entry named by the first offset, such as
        // @10: [1, 2] -> [3, 4]. An equal or covered byte ends the run, so changes at 10 and 12
        // alone give two entries. The byte at b has just passed the same test, so the run is never
        // empty and the loop moves on.
        size_t end = b;
        while (end < fields.recordSize && !covered[end] && oldRecord[end] != newRecord[end])
            ++end;
        changes->append({fieldPath(path, QStringLiteral("@%1").arg(b)), QString(), byteList(oldRecord + b, end - b),
                         byteList(newRecord + b, end - b), layer});
        b = end;
    }
}

} // namespace velapack
