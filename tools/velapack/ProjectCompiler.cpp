/*
 * Turns a project JSON text into the ordered members of a panel package, and packs those members
 * into the package file. compileProject runs one Compiler, whose compile() checks the JSON, then
 * lets one method per section append records, texts and member files to shared buffers, and at the
 * end hands these over as members. Sections refer to each other by position: layer names are
 * collected first, and fonts, pictures and sounds get their slots before the layers that name
 * them. A record is built in a fixed order, computed defaults, named fields, convenience keys,
 * then raw "@OFFSET" bytes, so that the later steps can override or extend the earlier ones. The
 * first error is stored by fail() and ends the compilation through a chain of false returns.
 */
#include "ProjectCompiler.h"
#include "AlarmSection.h"
#include "CompilerSection.h"
#include "JsonKeys.h"
#include "SamplingSection.h"
#include "TimeProgramSections.h"
#include "audio/SoundClass.h"

#include "graphics/BdfFont.h"
#include "graphics/PanelFont.h"
#include "graphics/PanelPicture.h"
#include "package/BlockCodec.h"
#include "package/DatapointRecords.h"
#include "package/PanelSettings.h"
#include "package/PreloadList.h"
#include "package/ScreenRecords.h"
#include "package/ScriptRecords.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <utility>
#include <cmath>
#include <functional>
#include <vector>

namespace vela {
namespace {

// Four characters without a closing zero, so it must be used with an explicit length, as compile()
// does.
const char settingsMagicText[4] = {'!', 'S', 'V', 'Q'};
// The screen saver names its slides by two digits: scr00.tsc .. scr99.tsc.
constexpr int maxSlides = 100;

// The fields that the compiler computes, defaults or reads back, taken from
// the record tables by name (a wrong name does not compile).
constexpr const RecordField &fieldOf(const FieldTable &table, std::string_view name)
{
    return *table.find(name);
}
namespace F {
constexpr const RecordField &settingsMagic = fieldOf(settingsFields, "settingsMagic");
constexpr const RecordField &panelWidth = fieldOf(settingsFields, "panelWidth");
constexpr const RecordField &panelHeight = fieldOf(settingsFields, "panelHeight");
constexpr const RecordField &backgroundCount = fieldOf(settingsFields, "backgroundCount");
constexpr const RecordField &firstObject = fieldOf(layerFields, "firstObject");
constexpr const RecordField &objectCount = fieldOf(layerFields, "objectCount");
// Kept as pointers so that compileLayers can give all four the same default in one loop.
constexpr const RecordField *swipes[] = {layerFields.find("swipeRight"), layerFields.find("swipeLeft"),
                                         layerFields.find("swipeDown"), layerFields.find("swipeUp")};
constexpr const RecordField &type = fieldOf(objectFields, "type");
constexpr const RecordField &flags = fieldOf(objectFields, "flags");
constexpr const RecordField &scaleX = fieldOf(objectFields, "scaleX");
constexpr const RecordField &scaleY = fieldOf(objectFields, "scaleY");
constexpr const RecordField &fontSlot = fieldOf(objectFields, "fontSlot");
constexpr const RecordField &pictureRef = fieldOf(objectFields, "pictureRef");
constexpr const RecordField &textOffset = fieldOf(objectFields, "textOffset");
constexpr const RecordField &scriptName = fieldOf(scriptFields, "scriptName");
constexpr const RecordField &triggerKind = fieldOf(scriptFields, "triggerKind");
constexpr const RecordField &firstCommand = fieldOf(scriptFields, "firstCommand");
constexpr const RecordField &commandCount = fieldOf(scriptFields, "commandCount");
constexpr const RecordField &scriptOptions = fieldOf(scriptFields, "scriptOptions");
constexpr const RecordField &scriptLayer = fieldOf(scriptFields, "scriptLayer");
constexpr const RecordField &opcode = fieldOf(scriptCommandFields, "opcode");
constexpr const RecordField &commandFlags = fieldOf(scriptCommandFields, "commandFlags");
// Operand fields of A, B and C.
constexpr const RecordField *immediate[] = {scriptCommandFields.find("immediateA"), scriptCommandFields.find("immediateB"),
                                            scriptCommandFields.find("immediateC")};
constexpr const RecordField *address[] = {scriptCommandFields.find("addressA"), scriptCommandFields.find("addressB"),
                                          scriptCommandFields.find("addressC")};
constexpr const RecordField *kind[] = {scriptCommandFields.find("kindA"), scriptCommandFields.find("kindB"),
                                       scriptCommandFields.find("kindC")};
constexpr const RecordField *bit[] = {scriptCommandFields.find("bitA"), scriptCommandFields.find("bitB"),
                                      scriptCommandFields.find("bitC")};
} // namespace F

// The names of the trigger kinds, by code.
const char *const triggerKindNames[] = {"periodic", "valueChange", "whileTrue", "once", "always", "onBecomingTrue"};

// The names of the opcodes that scripts use in the project JSON.
struct OpcodeName {
    // Read in both directions: commandConvenience goes from name to number, opcodeName() from
    // number to name. Names must stay distinct, since the first match wins.
    const char *name;
    uint16_t opcode;
};
const OpcodeName opcodeNames[] = {
    {"fill", ScriptOpcode::fill}, {"copy", ScriptOpcode::copy}, {"jump", ScriptOpcode::jump},
    {"move", ScriptOpcode::move}, {"tone", ScriptOpcode::tone}, {"end", ScriptOpcode::end},
    {"showLayer", ScriptOpcode::showLayer}, {"setLevel", ScriptOpcode::setLevel}, {"equal", ScriptOpcode::equal},
    {"less", ScriptOpcode::less}, {"lessEqual", ScriptOpcode::lessEqual}, {"greater", ScriptOpcode::greater},
    {"greaterEqual", ScriptOpcode::greaterEqual}, {"notEqual", ScriptOpcode::notEqual}, {"not", ScriptOpcode::bitNot},
    {"add", ScriptOpcode::add}, {"sub", ScriptOpcode::sub}, {"mul", ScriptOpcode::mul}, {"div", ScriptOpcode::div},
    {"mod", ScriptOpcode::mod}, {"and", ScriptOpcode::bitAnd}, {"or", ScriptOpcode::bitOr},
    {"xor", ScriptOpcode::bitXor}, {"shiftLeft", ScriptOpcode::shiftLeft}, {"shiftRight", ScriptOpcode::shiftRight},
    {"logicalOr", ScriptOpcode::logicalOr}, {"logicalAnd", ScriptOpcode::logicalAnd},
    {"branch", ScriptOpcode::branch}, {"floatToInt", ScriptOpcode::floatToInt},
    {"intToFloat", ScriptOpcode::intToFloat}, {"background", ScriptOpcode::background},
    {"store", ScriptOpcode::store}, {"sound", ScriptOpcode::sound}, {"stopSounds", ScriptOpcode::stopSounds},
};
// The object types by name, for "type" (docs/project-json.md has the table).
const std::pair<const char *, uint8_t> objectTypeNames[] = {
    {"empty", ObjectType::empty}, {"pixel", ObjectType::pixel}, {"line", ObjectType::line},
    {"rectangle", ObjectType::rectangle}, {"roundRectangle", ObjectType::roundRect}, {"circle", ObjectType::circle},
    {"picture", ObjectType::picture}, {"text", ObjectType::text}, {"button", ObjectType::touchButton},
    {"valueDisplay", ObjectType::valueDisplay}, {"saveArea", ObjectType::saveArea},
    {"barGraph", ObjectType::barGraph}, {"animation", ObjectType::animation},
    {"touchAction", ObjectType::touchAction}, {"condition", ObjectType::condition},
    {"regionControl", ObjectType::regionControl}, {"analogClock", ObjectType::analogClock},
    {"clockSettingArea", ObjectType::clockSettingArea}, {"touchList", ObjectType::touchList},
    {"eventAction", ObjectType::eventAction}, {"listText", ObjectType::listText},
    {"infoScreenArea", ObjectType::infoScreenArea}, {"trendFrame", ObjectType::trendFrame},
    {"trendCurve", ObjectType::trendCurve}, {"trendController", ObjectType::trendController},
    {"pinChangeArea", ObjectType::pinChangeArea}, {"screenArea26", ObjectType::screenArea26},
    {"picture27", ObjectType::picture27}, {"touchRegion", ObjectType::touchRegion},
    {"screenArea29", ObjectType::screenArea29},
};

// Hex digits after "0x", as an unsigned number; false for anything else.
bool parseHex(const QString &text, uint64_t *value)
{
    // At most 16 digits follow the prefix, which is what 64 bits hold, so the conversion below
    // cannot overflow. Only a lower-case "0x" counts as the prefix.
    if (!text.startsWith(QLatin1String("0x")) || text.size() < 3 || text.size() > 18)
        return false;
    // Each digit is tested by hand because Qt's conversion is more lenient: it would take a sign
    // or spaces after the prefix.
    for (int k = 2; k < text.size(); ++k) {
        const QChar c = text[k];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    *value = text.mid(2).toULongLong(nullptr, 16);
    return true;
}

// Names are stored as Latin-1, so a character above 0xFF has no byte and is refused, as are both
// ranges of control characters. The separators are refused because a member name is a plain file
// name, not a path.
bool isPlainMemberName(const QString &name)
{
    if (name.isEmpty() || uint32_t(name.size()) > maxMemberNameLength || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

// Holds the state of one compilation. The buffers and name tables only grow and are not reset, so
// compile() is to be called once on a fresh object. `error` has meaning after a false return.
class Compiler : public SectionCompiler {
public:
    Compiler(const QString &fileName, const QString &baseDir) : fileName(fileName), baseDir(baseDir) {}

    bool compile(const QByteArray &json, CompiledProject *project);
    QString error;
    QStringList inputFiles;   // the files readFile was asked for

    // What the sections in files of their own ask (SectionCompiler).
    bool fail(const QString &path, const QString &what) override;
    bool recordFields(const QJsonObject &object, const QString &path, const FieldTable &fields, QByteArray *record,
                      QStringList *otherKeys) override;
    std::optional<uint32_t> layerNamed(const QString &name) const override;
    bool panelText(const QJsonValue &value, const QString &path, QByteArray *bytes) override;
    uint32_t stringOffset(const QByteArray &text) override { return addString(text); }

private:

    // Values.
    bool number(const QJsonValue &value, const QString &path, size_t size, uint32_t *out);
    bool scalar(const QJsonValue &value, const QString &path, const RecordField &field, uint32_t *out) override;
    bool claim(Record *record, const RecordField &field, const char *name, const QString &path);
    bool setField(Record *record, const RecordField &field, const QJsonValue &value, const QString &path);
    bool setNamedFields(const QJsonObject &object, const QString &path, const FieldTable &fields,
                        Record *record, QStringList *otherKeys) override;
    bool setRawBytes(const QJsonObject &object, const QString &path, Record *record) override;
    bool allowedKeys(const QJsonObject &object, const QString &path, const QStringList &keys);

    // Files and members.
    bool readFile(const QJsonValue &value, const QString &path, QByteArray *data, QString *shownName);
    bool memberName(const QJsonValue &value, const QString &path, QString *name);
    // The entry's "name" (a member name) and "file" (read whole).
    bool namedFile(const QJsonObject &entry, const QString &path, ArchiveMember *member, QString *shownName);
    uint32_t addString(const QByteArray &text);

    // Sections.
    bool collectLayerNames(const QJsonValue &layers);
    bool compileFonts(const QJsonValue &fonts);
    bool compilePictures(const QJsonValue &pictures);
    bool compileSounds(const QJsonValue &sounds);
    bool compileBackgrounds(const QJsonValue &backgrounds, Record *settings, bool countNamed);
    bool compileSlides(const QJsonValue &slides, QSize panel);
    bool compilePanelPictures(const QString &section, const QJsonArray &array, QSize panel, const char *what,
                              const std::function<QString(int)> &nameOf, QList<ArchiveMember> *members);
    bool compileLayers(const QJsonValue &layers);
    bool compileObject(const QJsonValue &value, const QString &path);
    bool typeByName(QJsonObject *object, const QString &path);
    bool compileDatapoints(const QJsonValue &datapoints);
    bool compileDatapointTable(const DatapointMember &table, const QJsonValue &list, const QString &path);
    bool objectConvenience(Record *record, const QString &key, const QJsonValue &value, const QString &path);
    bool compileScripts(const QJsonValue &scripts);
    bool compileScript(const QJsonObject &script, const QString &path);
    bool scriptConvenience(Record *record, const QString &key, const QJsonValue &value, const QString &path);
    bool compileCommand(const QJsonValue &value, const QString &path);
    bool commandConvenience(Record *record, const QString &key, const QJsonValue &value, const QString &path);
    bool commandOperand(Record *record, int k, const QJsonValue &value, const QString &path);
    QByteArray preloadList() const;

    const QString fileName;
    const QDir baseDir;
    // Layer names to positions in the layers array. Filled completely before any field is read, so
    // a layer, script or setting may name a layer that comes later in the file.
    QHash<QString, uint32_t> layerIndex;
    // The position of a name in these three lists is its slot number: objects store it, and
    // preloadList() writes the names in the same order. Members must therefore be appended in step
    // with the names.
    QStringList fontNames;
    QStringList pictureNames;
    QStringList soundNames;
    // Names already taken by members: the fixed ones reserved by compile(), then those from the
    // project and the generated background and slide names.
    QSet<QString> usedNames;
    QList<ArchiveMember> fontMembers, pictureMembers, soundMembers, backgroundMembers, slideMembers;
    // The content of strings.dat, zero-terminated texts one after another; stringOffsets remembers
    // where each begins.
    QByteArray strings;
    QHash<QByteArray, uint32_t> stringOffsets;
    // The object records of all layers in one run; a layer finds its share through firstObject and
    // objectCount. scriptCommands serves the script headers in the same way.
    QByteArray objects;
    QByteArray layerRecords;
    QList<ArchiveMember> datapointTables;
    QByteArray scriptHeaders;
    QByteArray scriptCommands;
    QByteArray alarmRecords;
};

// Returns false so that a check can write "return fail(...)". An empty path means that the error
// concerns the whole document, and the message then has just the file name in front.
bool Compiler::fail(const QString &path, const QString &what)
{
    error = path.isEmpty() ? QStringLiteral("%1: %2").arg(fileName, what)
                           : QStringLiteral("%1: %2: %3").arg(fileName, path, what);
    return false;
}

// Whole numbers from -2^(8 size - 1) to 2^(8 size) - 1: a field takes both
// its signed and its unsigned range, stored in two's complement.
bool Compiler::number(const QJsonValue &value, const QString &path, size_t size, uint32_t *out)
{
    // For a 1-byte field the range is -128 to 255, for a 4-byte field -2147483648 to 4294967295.
    // Computing in 64 bits keeps the 4-byte limits exact, and a double holds them exactly too.
    const int64_t max = (int64_t(1) << (8 * size)) - 1;
    const int64_t min = -(int64_t(1) << (8 * size - 1));
    int64_t n = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // JSON numbers arrive as doubles, so 3.0 passes and 3.5 is refused instead of being cut
        // down.
        if (d != std::floor(d))
            return fail(path, QStringLiteral("%1 is not a whole number").arg(d));
        if (d < double(min) || d > double(max)) {
            // Huge numbers in short: 1e+300 rather than its 301 digits.
            const QString shown = std::fabs(d) < 1e15 ? QString::number(d, 'f', 0) : QString::number(d, 'g', 3);
            return fail(path, QStringLiteral("%1 does not fit a %2-byte field (%3..%4)")
                                  .arg(shown).arg(size).arg(min).arg(max));
        }
        n = int64_t(d);
    } else if (value.isString()) {
        uint64_t hex = 0;
        if (!parseHex(value.toString(), &hex))
            return fail(path, QStringLiteral("\"%1\" is not a number (decimal, or a \"0x...\" string)")
                                  .arg(value.toString()));
        // Hex strings have no sign, so only the upper limit applies; 0xFF in a 1-byte field stores
        // the same byte as -1.
        if (hex > uint64_t(max))
            return fail(path, QStringLiteral("%1 does not fit a %2-byte field (%3..%4)")
                                  .arg(value.toString()).arg(size).arg(min).arg(max));
        n = int64_t(hex);
    } else {
        return fail(path, QStringLiteral("expects a number (decimal, or a \"0x...\" string)"));
    }
    *out = uint32_t(n);
    return true;
}

// Adds two readable forms to number(): a layer's name for a layer field and dotted notation for an
// address field. Anything else, "0x" strings in a layer field included, is read as a plain number.
bool Compiler::scalar(const QJsonValue &value, const QString &path, const RecordField &field, uint32_t *out)
{
    const QString text = value.toString();
    // A string with the hex prefix is left to number(), which is why collectLayerNames refuses
    // names that begin with "0x". A layer given as a number is not compared with the layers that
    // exist.
    if (field.kind == FieldKind::Layer && value.isString() && !text.startsWith(QLatin1String("0x"))) {
        if (!layerIndex.contains(text))
            return fail(path, QStringLiteral("unknown layer \"%1\"").arg(text));
        *out = layerIndex.value(text);
        return true;
    }
    if (field.kind == FieldKind::IpAddress && value.isString() && text.count(QLatin1Char('.')) == 3) {
        uint32_t address = 0;
        const QStringList parts = text.split(QLatin1Char('.'));
        for (int k = 0; k < 4; ++k) {
            bool ok = false;
            const uint part = parts[k].toUInt(&ok, 10);
            // The digit test refuses a sign or space that toUInt would accept, and the length test
            // refuses padded parts such as "0001". An empty part has already failed the
            // conversion, so its first character is not looked at.
            if (!ok || part > 255 || parts[k].size() > 3 || !parts[k][0].isDigit())
                return fail(path, QStringLiteral("\"%1\" is not an IPv4 address").arg(text));
            address |= part << (8 * k);
        }
        *out = address;
        return true;
    }
    return number(value, path, field.width, out);
}

// Marks the bytes of `field` as set by `name`: two names may not set the same byte.
bool Compiler::claim(Record *record, const RecordField &field, const char *name, const QString &path)
{
    const size_t end = field.offset + field.size();
    // All bytes are tested before any is marked, so a clash is reported with the name that set the
    // byte first. The overlap may be partial: fields of different widths clash as soon as they
    // share one byte.
    for (size_t k = field.offset; k < end; ++k)
        if (record->owners[k])
            return fail(path, QStringLiteral("sets the same bytes as \"%1\"").arg(QLatin1String(record->owners[k])));
    for (size_t k = field.offset; k < end; ++k)
        record->owners[k] = name;
    return true;
}

// Claims the bytes, then stores by the shape of the field: text, single number or array. The value
// goes over whatever default the record held, because defaults are set without a claim.
bool Compiler::setField(Record *record, const RecordField &field, const QJsonValue &value, const QString &path)
{
    if (!claim(record, field, field.name, path))
        return false;
    if (field.kind == FieldKind::Text) {
        if (!value.isString())
            return fail(path, QStringLiteral("expects a text"));
        const QByteArray text = value.toString().toUtf8();
        // A text may fill the field exactly, and then no zero byte follows it. A shorter one is
        // padded: 5 bytes in an 8-byte field are followed by 3 zeros, which also wipes any earlier
        // content.
        if (uint32_t(text.size()) > field.size())
            return fail(path, QStringLiteral("has %1 bytes in UTF-8, more than %2").arg(text.size()).arg(field.size()));
        record->bytes.replace(int(field.offset), int(field.size()), text.leftJustified(int(field.size()), '\0'));
        return true;
    }
    if (field.count == 1) {
        uint32_t n = 0;
        if (!scalar(value, path, field, &n))
            return false;
        record->put(field.offset, field.width, n);
        return true;
    }
    const QJsonArray values = value.toArray();
    if (!value.isArray() || uint32_t(values.size()) > field.count)
        return fail(path, QStringLiteral("expects an array of up to %1 values").arg(field.count));
    // A list shorter than the field sets its first elements and leaves the rest as they were, zero
    // in a new record. The index goes into the path, so an error points at the exact element.
    for (int k = 0; k < values.size(); ++k) {
        uint32_t n = 0;
        if (!scalar(values[k], indexPath(path, k), field, &n))
            return false;
        record->put(field.offset + uint32_t(k) * field.width, field.width, n);
    }
    return true;
}

// Sets every key of `object` that names a field; the keys that are neither
// fields nor raw "@OFFSET" keys are returned in `otherKeys`.
bool Compiler::setNamedFields(const QJsonObject &object, const QString &path, const FieldTable &fields,
                              Record *record, QStringList *otherKeys)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().startsWith(QLatin1Char('@')))
            continue;
        const RecordField *field = fields.find(it.key().toStdString());
        // An unknown key is no error here, since it may be a convenience such as "font" or "op";
        // the caller must go through otherKeys and refuse what it does not know.
        if (!field)
            otherKeys->append(it.key());
        else if (!setField(record, *field, it.value(), memberPath(path, it.key())))
            return false;
    }
    return true;
}

// "@OFFSET" keys: a number sets the 4 bytes at OFFSET (little-endian); an
// array of numbers sets one byte each from OFFSET on.
bool Compiler::setRawBytes(const QJsonObject &object, const QString &path, Record *record)
{
    // The record's own size is the limit, so raw keys cannot make it grow.
    const size_t size = record->owners.size();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.key().startsWith(QLatin1Char('@')))
            continue;
        const QString keyPath = memberPath(path, it.key());
        const QString offsetText = it.key().mid(1);
        uint64_t offset = 0;
        bool ok = parseHex(offsetText, &offset);
        if (!ok) {
            offset = offsetText.toULongLong(&ok, 10);
            // toULongLong skips leading spaces and takes a plus sign; asking for a digit in front
            // leaves one plain decimal spelling. A malformed "0x" offset fails both conversions.
            ok = ok && !offsetText.isEmpty() && offsetText[0].isDigit();
        }
        if (!ok)
            return fail(keyPath, QStringLiteral("a raw key is \"@\" and a byte offset"));
        QByteArray bytes;
        if (it.value().isArray()) {
            const QJsonArray values = it.value().toArray();
            for (int k = 0; k < values.size(); ++k) {
                uint32_t n = 0;
                if (!number(values[k], indexPath(keyPath, k), 1, &n))
                    return false;
                bytes.append(char(n));
            }
        } else {
            uint32_t n = 0;
            if (!number(it.value(), keyPath, 4, &n))
                return false;
            bytes.resize(4);
            // "@8": 258 stores the bytes 02 01 00 00 from offset 8 on, whatever fields lie there.
            qToLittleEndian(n, bytes.data());
        }
        // The offset is compared first because the subtraction is unsigned and would wrap around
        // for an offset past the end. In a 32-byte record a number at offset 30 needs 4 bytes
        // where 2 are left, and is refused.
        if (offset > size || uint64_t(bytes.size()) > size - offset)
            return fail(keyPath, QStringLiteral("%1 bytes at offset %2 do not fit the %3-byte record")
                                     .arg(bytes.size()).arg(offset).arg(size));
        for (int k = 0; k < bytes.size(); ++k) {
            // Raw keys may cover named fields but not each other: "@16" and "@0x10" are different
            // JSON keys for the same byte, and without this test their order would decide
            // silently.
            if (record->raw[size_t(offset) + k])
                return fail(keyPath, QStringLiteral("overlaps another raw key"));
            record->raw[size_t(offset) + k] = true;
        }
        record->bytes.replace(int(offset), bytes.size(), bytes);
    }
    return true;
}

// For sections that keep plain bytes. The work is done on a copy and stored back on success, so a
// failure leaves `record` unchanged. The ownership marks start empty: bytes set earlier by the
// caller do not count as named and can be overwritten. `record` must already have the table's
// record size, because the raw keys are checked against that size.
bool Compiler::recordFields(const QJsonObject &object, const QString &path, const FieldTable &fields,
                            QByteArray *record, QStringList *otherKeys)
{
    Record fieldRecord(fields.recordSize);
    fieldRecord.bytes = *record;
    if (!setNamedFields(object, path, fields, &fieldRecord, otherKeys) || !setRawBytes(object, path, &fieldRecord))
        return false;
    *record = fieldRecord.bytes;
    return true;
}

std::optional<uint32_t> Compiler::layerNamed(const QString &name) const
{
    const auto it = layerIndex.constFind(name);
    return it == layerIndex.constEnd() ? std::nullopt : std::optional<uint32_t>(it.value());
}

// For entries with a fixed set of keys and no record behind them; raw "@OFFSET" keys are refused
// here like any other unknown key.
bool Compiler::allowedKeys(const QJsonObject &object, const QString &path, const QStringList &keys)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!keys.contains(it.key()))
            return fail(memberPath(path, it.key()), QStringLiteral("unknown field"));
    return true;
}

bool Compiler::readFile(const QJsonValue &value, const QString &path, QByteArray *data, QString *shownName)
{
    // An undefined value, from a missing "file" key, is not a string and so gets the same message.
    if (!value.isString() || value.toString().isEmpty())
        return fail(path, QStringLiteral("expects a file path"));
    *shownName = value.toString();
    QFile file(baseDir.filePath(*shownName));
    // Noted before the file is opened, and as resolved against the project's folder, so that a
    // caller can compare the inputs with the path it is about to write.
    inputFiles << file.fileName();
    if (!file.open(QIODevice::ReadOnly))
        return fail(path, QStringLiteral("cannot read %1").arg(*shownName));
    *data = file.readAll();
    return true;
}

// Checks the form of the name and reserves it at once, so each name must pass through here a
// single time; a second call for the same entry would report it as used.
bool Compiler::memberName(const QJsonValue &value, const QString &path, QString *name)
{
    *name = value.toString();
    if (!value.isString() || !isPlainMemberName(*name))
        return fail(path, QStringLiteral("a member name is 1 to %1 Latin-1 characters without \"/\" or \"\\\"")
                              .arg(maxMemberNameLength));
    if (usedNames.contains(*name))
        return fail(path, QStringLiteral("the member name \"%1\" is already used").arg(*name));
    usedNames.insert(*name);
    return true;
}

// The bytes come back without a closing zero; addString adds it for texts in strings.dat.
bool Compiler::panelText(const QJsonValue &value, const QString &path, QByteArray *bytes)
{
    if (!value.isString())
        return fail(path, QStringLiteral("expects a text"));
    uint unmappable = 0;
    // The code point is shown with at least four hex digits, as in U+03A9 for a Greek capital
    // omega.
    if (!toPanelText(value.toString(), bytes, &unmappable))
        return fail(path, QStringLiteral("the character U+%1 has no code in the panel's character set (Windows-1252)")
                              .arg(QString::number(unmappable, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    return true;
}

// Each distinct text is stored once; offsets follow the order of first use.
uint32_t Compiler::addString(const QByteArray &text)
{
    const auto it = stringOffsets.constFind(text);
    if (it != stringOffsets.constEnd())
        return it.value();
    // The offset is taken before the append. "Stop" gets 0, "Start" gets 5, a second "Stop" gets 0
    // again, and the next new text gets 11.
    const uint32_t offset = uint32_t(strings.size());
    strings.append(text).append('\0');
    stringOffsets.insert(text, offset);
    return offset;
}

// A pass over the names alone, before any field is compiled. It also establishes that each entry
// of the array is an object, which compileLayers relies on without testing again.
bool Compiler::collectLayerNames(const QJsonValue &layers)
{
    const QJsonArray array = layers.toArray();
    for (int i = 0; i < array.size(); ++i) {
        const QString path = indexPath(QStringLiteral("layers"), i);
        if (!array[i].isObject())
            return fail(path, QStringLiteral("a layer is a JSON object"));
        const QJsonValue name = array[i].toObject().value(QLatin1String("name"));
        // Names are optional; a layer without one can still be given by its number.
        if (name.isUndefined())
            continue;
        const QString text = name.toString();
        if (!name.isString() || text.isEmpty() || text.startsWith(QLatin1String("0x")))
            return fail(memberPath(path, QStringLiteral("name")),
                        QStringLiteral("a layer name is a text that does not begin with \"0x\""));
        if (layerIndex.contains(text))
            return fail(memberPath(path, QStringLiteral("name")),
                        QStringLiteral("layer %1 already has the name \"%2\"").arg(layerIndex.value(text)).arg(text));
        layerIndex.insert(text, uint32_t(i));
    }
    return true;
}

// The name is checked first, so a bad or repeated name is reported before the disk is touched.
bool Compiler::namedFile(const QJsonObject &entry, const QString &path, ArchiveMember *member,
                         QString *shownName)
{
    return memberName(entry.value(QLatin1String("name")), memberPath(path, QStringLiteral("name")), &member->name)
        && readFile(entry.value(QLatin1String("file")), memberPath(path, QStringLiteral("file")), &member->data,
                    shownName);
}

bool Compiler::compileFonts(const QJsonValue &fonts)
{
    const QJsonArray array = fonts.toArray();
    // Tested before any file is read. The position in this array becomes the font's slot, so more
    // entries than slots could not be addressed.
    if (array.size() > preloadFontLimit)
        return fail(QStringLiteral("fonts"), QStringLiteral("has %1 fonts; the panel has %2 font slots")
                                                 .arg(array.size()).arg(preloadFontLimit));
    for (int i = 0; i < array.size(); ++i) {
        const QString path = indexPath(QStringLiteral("fonts"), i);
        const QJsonObject entry = array[i].toObject();
        if (!array[i].isObject())
            return fail(path, QStringLiteral("a font is a JSON object"));
        if (!allowedKeys(entry, path, {QStringLiteral("name"), QStringLiteral("file"), QStringLiteral("first"),
                                       QStringLiteral("last")}))
            return false;
        ArchiveMember member;
        QString shownName;
        if (!namedFile(entry, path, &member, &shownName))
            return false;
        const bool hasRange = entry.contains(QLatin1String("first")) || entry.contains(QLatin1String("last"));
        // The content decides the kind of font, not the file's extension: a BDF file begins with
        // the word STARTFONT, and blanks or line ends before it are tolerated.
        if (member.data.trimmed().startsWith("STARTFONT")) {
            uint32_t codes[2] = {32, 255};
            const char *keys[2] = {"first", "last"};
            for (int k = 0; k < 2; ++k) {
                const QJsonValue code = entry.value(QLatin1String(keys[k]));
                const QString codePath = memberPath(path, QLatin1String(keys[k]));
                if (!code.isUndefined() && !number(code, codePath, 1, &codes[k]))
                    return false;
                // number() accepts the signed range of a byte as well, so -1 arrives here as
                // 4294967295; without this test the cast below would turn it into 255.
                if (codes[k] > 255)
                    return fail(codePath, QStringLiteral("a character code is 0..255"));
            }
            QString bdfError;
            // The converted font replaces the BDF text in the member, so the package holds the
            // panel's own format under the name given in the project.
            member.data = convertBdfFont(member.data, shownName, uint8_t(codes[0]), uint8_t(codes[1]), &bdfError);
            if (member.data.isNull())
                return fail(memberPath(path, QStringLiteral("file")), bdfError);
        } else {
            PanelFont font;
            // A panel font is stored as it is, so a range could have no effect; it is refused
            // instead of ignored.
            if (hasRange)
                return fail(path, QStringLiteral("first and last apply to BDF fonts only"));
            if (!decodeFont(reinterpret_cast<const uint8_t *>(member.data.constData()), size_t(member.data.size()), &font))
                return fail(memberPath(path, QStringLiteral("file")),
                            QStringLiteral("%1 is neither a BDF font nor a panel font").arg(shownName));
        }
        fontNames.append(member.name);
        fontMembers.append(member);
    }
    return true;
}

bool Compiler::compilePictures(const QJsonValue &pictures)
{
    const QJsonArray array = pictures.toArray();
    if (array.size() > preloadPictureLimit)
        return fail(QStringLiteral("pictures"), QStringLiteral("has %1 pictures; the panel preloads at most %2")
                                                    .arg(array.size()).arg(preloadPictureLimit));
    for (int i = 0; i < array.size(); ++i) {
        const QString path = indexPath(QStringLiteral("pictures"), i);
        const QJsonObject entry = array[i].toObject();
        if (!array[i].isObject())
            return fail(path, QStringLiteral("a picture is a JSON object"));
        ArchiveMember member;
        QString shownName;
        if (!allowedKeys(entry, path, {QStringLiteral("name"), QStringLiteral("file")})
            || !namedFile(entry, path, &member, &shownName))
            return false;
        // A trial decoding only: the image is dropped, and the member keeps the bytes of the file
        // as read.
        if (QImage::fromData(member.data).isNull())
            return fail(memberPath(path, QStringLiteral("file")), QStringLiteral("%1 is not a picture").arg(shownName));
        pictureNames.append(member.name);
        pictureMembers.append(member);
    }
    return true;
}

// Sounds: Ogg Vorbis files stored as they are, preloaded into the project
// sound slots 0, 1, ... in order; each must decode.
bool Compiler::compileSounds(const QJsonValue &sounds)
{
    const QJsonArray array = sounds.toArray();
    if (array.size() > preloadSoundLimit)
        return fail(QStringLiteral("sounds"), QStringLiteral("has %1 sounds; the panel has %2 sound slots")
                                                  .arg(array.size()).arg(preloadSoundLimit));
    for (int i = 0; i < array.size(); ++i) {
        const QString path = indexPath(QStringLiteral("sounds"), i);
        const QJsonObject entry = array[i].toObject();
        if (!array[i].isObject())
            return fail(path, QStringLiteral("a sound is a JSON object"));
        ArchiveMember member;
        QString shownName;
        if (!allowedKeys(entry, path, {QStringLiteral("name"), QStringLiteral("file")})
            || !namedFile(entry, path, &member, &shownName))
            return false;
        QString decodeError;
        AudioDecoder decoder(SoundClass::sampleRate, 1, [&](const QString &text) { decodeError = text; });
        const QByteArray *samples = decoder.decode(&member.data);
        // Both a failed decoding and a sound without samples are refused. The samples are then
        // discarded, and the member keeps the original file.
        if (!samples || samples->isEmpty())
            return fail(memberPath(path, QStringLiteral("file")),
                        QStringLiteral("%1 is not an Ogg Vorbis sound (%2)")
                            .arg(shownName, decodeError.isEmpty() ? QStringLiteral("no samples") : decodeError));
        soundNames.append(member.name);
        soundMembers.append(member);
    }
    return true;
}

// Backgrounds are members back01.tbg, back02.tbg, ... in order; the player
// shows one only when it has exactly the panel's size.
bool Compiler::compileBackgrounds(const QJsonValue &backgrounds, Record *settings, bool countNamed)
{
    // The count always comes from the array here, so a value named in the settings could
    // contradict it. Without a backgrounds section this method is not called, and a named count
    // stands.
    if (countNamed)
        return fail(QStringLiteral("settings.backgroundCount"),
                    QStringLiteral("is set by the backgrounds section; leave it out"));
    const QJsonArray array = backgrounds.toArray();
    // Taken from the named fields, because compile() applies the raw bytes of the settings later;
    // a raw key that changes the panel size does not change this check.
    const QSize panel(int(settings->get(F::panelWidth)), int(settings->get(F::panelHeight)));
    if (!compilePanelPictures(QStringLiteral("backgrounds"), array, panel, "a background",
                              [](int i) { return backgroundName(uint32_t(i + 1)); }, &backgroundMembers))
        return false;
    settings->set(F::backgroundCount, uint32_t(array.size()));
    return true;
}

// The screen saver's slides are members scr00.tsc, scr01.tsc, ... in order;
// the player names them by two digits and shows only those of the panel's
// size.
bool Compiler::compileSlides(const QJsonValue &slides, QSize panel)
{
    const QJsonArray array = slides.toArray();
    if (array.size() > maxSlides)
        return fail(QStringLiteral("slides"),
                    QStringLiteral("has %1 slides; the player shows at most %2").arg(array.size()).arg(maxSlides));
    return compilePanelPictures(QStringLiteral("slides"), array, panel, "a slide",
                                [](int i) { return QStringLiteral("scr%1.tsc").arg(i, 2, 10, QLatin1Char('0')); },
                                &slideMembers);
}

// Entries {"file"}, each a picture of exactly the panel's size, stored as
// read under the name nameOf(index).
bool Compiler::compilePanelPictures(const QString &section, const QJsonArray &array, QSize panel, const char *what,
                                    const std::function<QString(int)> &nameOf, QList<ArchiveMember> *members)
{
    for (int i = 0; i < array.size(); ++i) {
        const QString path = indexPath(section, i);
        const QJsonObject entry = array[i].toObject();
        if (!array[i].isObject())
            return fail(path, QStringLiteral("%1 is a JSON object").arg(QLatin1String(what)));
        ArchiveMember member{nameOf(i), {}};
        QString shownName;
        if (!allowedKeys(entry, path, {QStringLiteral("file")})
            || !readFile(entry.value(QLatin1String("file")), memberPath(path, QStringLiteral("file")), &member.data,
                         &shownName))
            return false;
        const QImage image = QImage::fromData(member.data);
        if (image.isNull())
            return fail(memberPath(path, QStringLiteral("file")), QStringLiteral("%1 is not a picture").arg(shownName));
        // A picture of another size would be packed but not shown, so it is refused here, with
        // both sizes in the message.
        if (image.size() != panel)
            return fail(memberPath(path, QStringLiteral("file")),
                        QStringLiteral("%1 is %2 x %3 pixels; %4 has the panel's size, %5 x %6")
                            .arg(shownName).arg(image.width()).arg(image.height()).arg(QLatin1String(what))
                            .arg(panel.width()).arg(panel.height()));
        // The name is generated and so does not pass through memberName; the test catches a font,
        // picture or sound in the project that was given the same name.
        if (usedNames.contains(member.name))
            return fail(path, QStringLiteral("the member name \"%1\" is already used").arg(member.name));
        usedNames.insert(member.name);
        members->append(member);
    }
    return true;
}

bool Compiler::compileLayers(const QJsonValue &layers)
{
    const QJsonArray array = layers.toArray();
    if (uint32_t(array.size()) > maxLayerRecords)
        return fail(QStringLiteral("layers"), QStringLiteral("has %1 layers; the player takes at most %2")
                                                  .arg(array.size()).arg(maxLayerRecords));
    for (int i = 0; i < array.size(); ++i) {
        const QString path = indexPath(QStringLiteral("layers"), i);
        const QJsonObject layer = array[i].toObject();
        const QJsonValue objectList = layer.value(QLatin1String("objects"));
        if (!objectList.isUndefined() && !objectList.isArray())
            return fail(memberPath(path, QStringLiteral("objects")), QStringLiteral("expects an array of objects"));
        Record record(layerRecordSize);
        // Computed fields and defaults; a field named in the layer overrides them.
        record.set(F::firstObject, uint32_t(size_t(objects.size()) / objectRecordSize));
        record.set(F::objectCount, uint32_t(objectList.toArray().size()));
        for (const RecordField *swipe : F::swipes)
            record.set(*swipe, noLayer);
        QStringList otherKeys;
        if (!setNamedFields(layer, path, layerFields, &record, &otherKeys))
            return false;
        for (const QString &key : otherKeys)
            if (key != QLatin1String("name") && key != QLatin1String("objects"))
                return fail(memberPath(path, key), QStringLiteral("unknown field"));
        const QJsonArray list = objectList.toArray();
        for (int j = 0; j < list.size(); ++j)
            if (!compileObject(list[j], indexPath(memberPath(path, QStringLiteral("objects")), j)))
                return false;
        // Comes last so that a raw key can override even the computed counts.
        if (!setRawBytes(layer, path, &record))
            return false;
        layerRecords.append(record.bytes);
    }
    return true;
}

bool Compiler::compileObject(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        return fail(path, QStringLiteral("an object is a JSON object"));
    // A copy, because typeByName writes the number of the type into it before the fields are read.
    QJsonObject object = value.toObject();
    if (!typeByName(&object, memberPath(path, QStringLiteral("type"))))
        return false;
    Record record(objectRecordSize);
    QStringList otherKeys;
    // Named fields go first: the "picture" convenience adds its flag to whatever value `flags` was
    // given, and claim() reports a field and its convenience used together.
    if (!setNamedFields(object, path, objectFields, &record, &otherKeys))
        return false;
    for (const QString &key : otherKeys)
        if (!objectConvenience(&record, key, object.value(key), memberPath(path, key)))
            return false;
    // Text types draw nothing at magnification 0; 1 is the plain size.
    const uint32_t type = record.get(F::type);
    if (type == ObjectType::text || type == ObjectType::valueDisplay || type == ObjectType::listText) {
        for (const RecordField *scale : {&F::scaleX, &F::scaleY})
            if (!record.isNamed(*scale))
                record.set(*scale, 1);
    }
    if (!setRawBytes(object, path, &record))
        return false;
    objects.append(record.bytes);
    return true;
}

// A "type" given by name becomes its number.
bool Compiler::typeByName(QJsonObject *object, const QString &path)
{
    const QJsonValue type = object->value(QLatin1String("type"));
    // A missing type is left alone as well: it is not a string, and the record then keeps type 0.
    if (!type.isString() || type.toString().startsWith(QLatin1String("0x")))
        return true;
    for (const auto &named : objectTypeNames) {
        if (type.toString() == QLatin1String(named.first)) {
            object->insert(QStringLiteral("type"), int(named.second));
            return true;
        }
    }
    return fail(path, QStringLiteral("unknown object type \"%1\" (docs/project-json.md lists the names)")
                          .arg(type.toString()));
}

// `text` and `format` (a string placed in strings.dat, its offset in
// textOffset), `font` (a font member, its slot in fontSlot), `picture` (a
// picture member, its slot in pictureRef, and flag 4 set).
bool Compiler::objectConvenience(Record *record, const QString &key, const QJsonValue &value, const QString &path)
{
    if (key == QLatin1String("text") || key == QLatin1String("format")) {
        QByteArray bytes;
        // "text", "format" and "textOffset" all end in one field, so claim() lets an object use
        // just one of them.
        if (!panelText(value, path, &bytes)
            || !claim(record, F::textOffset, key == QLatin1String("text") ? "text" : "format", path))
            return false;
        record->set(F::textOffset, addString(bytes));
        return true;
    }
    if (key == QLatin1String("font")) {
        // The slot is the font's position in the fonts section, whose names were collected before
        // the layers are compiled.
        const int slot = fontNames.indexOf(value.toString());
        if (!value.isString() || slot < 0)
            return fail(path, QStringLiteral("\"%1\" is not the name of a font in the fonts section").arg(value.toString()));
        if (!claim(record, F::fontSlot, "font", path))
            return false;
        record->set(F::fontSlot, uint32_t(slot));
        return true;
    }
    if (key == QLatin1String("picture")) {
        const int slot = pictureNames.indexOf(value.toString());
        if (!value.isString() || slot < 0)
            return fail(path, QStringLiteral("\"%1\" is not the name of a picture in the pictures section").arg(value.toString()));
        if (!claim(record, F::pictureRef, "picture", path))
            return false;
        record->set(F::pictureRef, uint32_t(slot));
        // Or-ed into the present value without a claim, so a project may name `flags` and
        // `picture` in the same object, and the other bits survive.
        record->set(F::flags, record->get(F::flags) | ObjectFlag::pictureSlot);
        return true;
    }
    return fail(path, QStringLiteral("unknown field"));
}

// One list of records per datapoint table, by the table's JSON name; each
// list present becomes its packed member, in the order of datapointMembers.
bool Compiler::compileDatapoints(const QJsonValue &datapoints)
{
    const QJsonObject lists = datapoints.toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        const auto known = [&](const DatapointMember &table) { return it.key() == QLatin1String(table.jsonName); };
        // The second loop goes through the known tables and would pass over a misspelt one without
        // a word, so unknown names are searched for first.
        if (std::none_of(std::begin(datapointMembers), std::end(datapointMembers), known))
            return fail(memberPath(QStringLiteral("datapoints"), it.key()), QStringLiteral("unknown datapoint table"));
    }
    for (const DatapointMember &table : datapointMembers) {
        const QJsonValue list = lists.value(QLatin1String(table.jsonName));
        if (!list.isUndefined()
            && !compileDatapointTable(table, list, memberPath(QStringLiteral("datapoints"), QLatin1String(table.jsonName))))
            return false;
    }
    return true;
}

// Records by field name and raw "@OFFSET" bytes; valueLength is the number
// of initialValue bytes unless named.
bool Compiler::compileDatapointTable(const DatapointMember &table, const QJsonValue &list, const QString &path)
{
    if (!list.isArray())
        return fail(path, QStringLiteral("expects an array of records"));
    // Either may be null, since not every table needs to have these fields; the length is then not
    // derived.
    const RecordField *length = table.fields->find("valueLength");
    const RecordField *value = table.fields->find("initialValue");
    QByteArray records;
    const QJsonArray array = list.toArray();
    for (int i = 0; i < array.size(); ++i) {
        const QString recordPath = indexPath(path, i);
        if (!array[i].isObject())
            return fail(recordPath, QStringLiteral("a datapoint is a JSON object"));
        const QJsonObject entry = array[i].toObject();
        Record record(table.fields->recordSize);
        QStringList otherKeys;
        if (!setNamedFields(entry, recordPath, *table.fields, &record, &otherKeys))
            return false;
        if (!otherKeys.isEmpty())
            return fail(memberPath(recordPath, otherKeys.first()), QStringLiteral("unknown field"));
        // An initialValue of [1, 2, 3] gives valueLength 3, and a missing one gives 0. A length
        // that the project names is kept even if it differs.
        if (length && value && !record.isNamed(*length))
            record.set(*length, uint32_t(entry.value(QLatin1String(value->name)).toArray().size()));
        if (!setRawBytes(entry, recordPath, &record))
            return false;
        records.append(record.bytes);
    }
    // An empty list in the project still adds a member, one with no records in it, while a table
    // left out adds none.
    datapointTables.append({QLatin1String(table.memberName), BlockCodec::packBlock(records)});
    return true;
}

bool Compiler::compileScripts(const QJsonValue &scripts)
{
    const QJsonArray array = scripts.toArray();
    for (int i = 0; i < array.size(); ++i) {
        const QString path = indexPath(QStringLiteral("scripts"), i);
        if (!array[i].isObject())
            return fail(path, QStringLiteral("a script is a JSON object"));
        if (!compileScript(array[i].toObject(), path))
            return false;
    }
    return true;
}

// A header by field names and conveniences; its commands follow those of
// the scripts before it in scriptcmd.dat.
bool Compiler::compileScript(const QJsonObject &script, const QString &path)
{
    const QJsonValue commandList = script.value(QLatin1String("commands"));
    if (!commandList.isUndefined() && !commandList.isArray())
        return fail(memberPath(path, QStringLiteral("commands")), QStringLiteral("expects an array of commands"));
    Record record(scriptRecordSize);
    // Counted in commands, not bytes, and read before this script's own commands are appended.
    // After scripts of 4 and 2 commands, the third begins at 6.
    record.set(F::firstCommand, uint32_t(size_t(scriptCommands.size()) / scriptCommandSize));
    record.set(F::commandCount, uint32_t(commandList.toArray().size()));
    QJsonObject named = script;
    QStringList conveniences;
    // Removed from the copy given to setNamedFields, so that whatever comes back in otherKeys is
    // unknown. They are handled afterwards, when the named fields are in place.
    for (const char *key : {"name", "layer", "trigger", "commands"})
        conveniences.append(QLatin1String(key));
    const QJsonValue kindValue = script.value(QLatin1String("triggerKind"));
    // Without this a name such as "once" would be read as a number and refused. Numbers and "0x"
    // strings stay with the ordinary field.
    if (kindValue.isString() && !kindValue.toString().startsWith(QLatin1String("0x")))
        conveniences.append(QStringLiteral("triggerKind"));   // a kind by name
    for (const QString &key : conveniences)
        named.remove(key);
    QStringList otherKeys;
    if (!setNamedFields(named, path, scriptFields, &record, &otherKeys))
        return false;
    if (!otherKeys.isEmpty())
        return fail(memberPath(path, otherKeys.first()), QStringLiteral("unknown field"));
    for (const QString &key : conveniences)
        if (script.contains(key) && !scriptConvenience(&record, key, script.value(key), memberPath(path, key)))
            return false;
    const QJsonArray list = commandList.toArray();
    for (int j = 0; j < list.size(); ++j)
        if (!compileCommand(list[j], indexPath(memberPath(path, QStringLiteral("commands")), j)))
            return false;
    // Uses the full script object and not the reduced copy; keys without "@" are skipped, so the
    // result is the same for both.
    if (!setRawBytes(script, path, &record))
        return false;
    scriptHeaders.append(record.bytes);
    return true;
}

// `name` (scriptName, up to 31 bytes and a zero), `triggerKind` by name,
// `layer` (scriptLayer and the layer-bound option), `trigger` (a condition
// record by object field names; type 14 unless named).
bool Compiler::scriptConvenience(Record *record, const QString &key, const QJsonValue &value, const QString &path)
{
    if (key == QLatin1String("name")) {
        QByteArray bytes;
        if (!panelText(value, path, &bytes) || !claim(record, F::scriptName, "name", path))
            return false;
        // Refuses equality too, so that at least one zero byte remains behind the name. The record
        // starts zeroed, so copying the text alone leaves it terminated.
        if (uint32_t(bytes.size()) >= F::scriptName.size())
            return fail(path, QStringLiteral("has %1 bytes; a script name has at most %2").arg(bytes.size()).arg(F::scriptName.size() - 1));
        record->bytes.replace(int(F::scriptName.offset), bytes.size(), bytes);
        return true;
    }
    if (key == QLatin1String("triggerKind")) {
        const auto *names = std::begin(triggerKindNames);
        const auto *known = std::find(names, std::end(triggerKindNames), value.toString());
        if (known == std::end(triggerKindNames))
            return fail(path, QStringLiteral("\"%1\" is not a trigger kind (periodic, valueChange, whileTrue, once, "
                                             "always, onBecomingTrue, or a number)").arg(value.toString()));
        if (!claim(record, F::triggerKind, "triggerKind", path))
            return false;
        // The position in triggerKindNames is the stored code, "periodic" 0 up to "onBecomingTrue"
        // 5, so the order of that array must not change.
        record->set(F::triggerKind, uint32_t(known - names));
        return true;
    }
    if (key == QLatin1String("layer")) {
        uint32_t layer = 0;
        if (!claim(record, F::scriptLayer, "layer", path) || !scalar(value, path, F::scriptLayer, &layer))
            return false;
        record->set(F::scriptLayer, layer);
        // The bit is added to the options already named, without a claim, so `scriptOptions` and
        // `layer` can be used together. Setting scriptLayer by its field name does not add it.
        record->set(F::scriptOptions, record->get(F::scriptOptions) | ScriptOption::layerBound);
        return true;
    }
    if (key == QLatin1String("trigger")) {
        if (!value.isObject())
            return fail(path, QStringLiteral("a trigger is a condition record as a JSON object"));
        // A separate record with its own ownership marks, so its fields do not clash with those of
        // the header. Type names and conveniences such as "text" are not handled here: a named
        // type must be a number.
        Record trigger(objectRecordSize);
        trigger.set(F::type, ObjectType::condition);
        QStringList otherKeys;
        if (!setNamedFields(value.toObject(), path, objectFields, &trigger, &otherKeys)
            || !setRawBytes(value.toObject(), path, &trigger))
            return false;
        if (!otherKeys.isEmpty())
            return fail(memberPath(path, otherKeys.first()), QStringLiteral("unknown field"));
        // Copied whole into the header. The header's raw bytes are applied after this, so they can
        // still change single bytes of the trigger.
        record->bytes.replace(int(ScriptOffset::trigger), int(objectRecordSize), trigger.bytes);
        return true;
    }
    return true;   // commands: compiled by the caller
}

bool Compiler::compileCommand(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        return fail(path, QStringLiteral("a command is a JSON object"));
    const QJsonObject command = value.toObject();
    Record record(scriptCommandSize);
    QStringList otherKeys;
    // Named fields come before the conveniences here too, so "op" next to "opcode", or an operand
    // next to one of its own fields, is reported by claim().
    if (!setNamedFields(command, path, scriptCommandFields, &record, &otherKeys))
        return false;
    for (const QString &key : otherKeys)
        if (!commandConvenience(&record, key, command.value(key), memberPath(path, key)))
            return false;
    if (!setRawBytes(command, path, &record))
        return false;
    scriptCommands.append(record.bytes);
    return true;
}

// `op` (an opcode by name), `signed` and `float` (commandFlags bits 6 and
// 7), and the operands `a`, `b`, `c`.
bool Compiler::commandConvenience(Record *record, const QString &key, const QJsonValue &value, const QString &path)
{
    if (key == QLatin1String("op")) {
        const auto known = std::find_if(std::begin(opcodeNames), std::end(opcodeNames),
                                        [&](const OpcodeName &op) { return value.toString() == QLatin1String(op.name); });
        if (!value.isString() || known == std::end(opcodeNames))
            return fail(path, QStringLiteral("\"%1\" is not an opcode name").arg(value.toString()));
        if (!claim(record, F::opcode, "op", path))
            return false;
        record->set(F::opcode, known->opcode);
        return true;
    }
    if (key == QLatin1String("signed") || key == QLatin1String("float")) {
        if (!value.isBool())
            return fail(path, QStringLiteral("expects true or false"));
        // "signed" and "float" share one field, so neither may claim it, or the second would clash
        // with the first. Instead the owner is compared with the field's own name pointer, which
        // setField stored when commandFlags was named.
        if (record->owners[F::commandFlags.offset] == F::commandFlags.name)
            return fail(path, QStringLiteral("sets the same bytes as \"commandFlags\""));
        const uint32_t bit = key == QLatin1String("signed") ? CommandFlag::signedArithmetic : CommandFlag::floatArithmetic;
        // false changes nothing, because the bit starts at zero and cannot have come from
        // commandFlags.
        if (value.toBool())
            record->set(F::commandFlags, record->get(F::commandFlags) | bit);
        return true;
    }
    // The position in this list, 0 to 2, selects the matching entries of the F::immediate,
    // F::address, F::kind and F::bit arrays.
    const int k = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}.indexOf(key);
    if (k < 0)
        return fail(path, QStringLiteral("unknown field"));
    return commandOperand(record, k, value, path);
}

// One operand: {"register": N}, {"constant": V}, {"address": A, "type": T,
// "bit": B}, {"indirect": A, "type": T} or {"text": A}.
bool Compiler::commandOperand(Record *record, int k, const QJsonValue &value, const QString &path)
{
    const QJsonObject operand = value.toObject();
    const QStringList forms = {QStringLiteral("register"), QStringLiteral("constant"), QStringLiteral("address"),
                               QStringLiteral("indirect"), QStringLiteral("text")};
    QString form;
    // Remembers the one form present. A second form turns `form` into the marker "twice", which
    // stays for any further ones, so {"register": 1, "constant": 2} is refused.
    for (const QString &name : forms)
        if (operand.contains(name))
            form = form.isEmpty() ? name : QStringLiteral("twice");
    if (!value.isObject() || form.isEmpty() || form == QLatin1String("twice"))
        return fail(path, QStringLiteral("an operand has one of register, constant, address, indirect, text"));
    const bool typed = form == QLatin1String("address") || form == QLatin1String("indirect");
    // "type" and "bit" are allowed with the two address forms alone; a bit on a constant is
    // reported as an unknown field.
    QStringList allowed = {form};
    if (typed)
        allowed << QStringLiteral("type") << QStringLiteral("bit");
    if (!allowedKeys(operand, path, allowed))
        return false;
    uint32_t kind = form == QLatin1String("register") ? OperandKind::registerNumber
                  : form == QLatin1String("constant") ? OperandKind::immediate
                  : form == QLatin1String("text")     ? OperandKind::text : 0;
    uint32_t type = 0;
    // The type is required for both address forms: a missing one is an undefined value, which
    // number() refuses.
    if (typed && !number(operand.value(QLatin1String("type")), memberPath(path, QStringLiteral("type")), 2, &type))
        return false;
    // The indirect flag shares the kind field with the type code, so a code that reached it would
    // change the meaning of the operand. The test also catches negative types, which number()
    // returns as very large values.
    if (type >= OperandKind::indirect)
        return fail(memberPath(path, QStringLiteral("type")), QStringLiteral("a type code is below 0x8000"));
    // For an address the kind is the bare type code, for an indirect operand the code with the
    // indirect flag added. Register, constant and text keep the kind chosen above, since their
    // type is 0.
    kind |= form == QLatin1String("indirect") ? OperandKind::indirect | type : type;
    // A constant goes into the immediate field; register number, address, indirect address and
    // text address all share the address field.
    const RecordField &target = form == QLatin1String("constant") ? *F::immediate[k] : *F::address[k];
    uint32_t n = 0;
    if (!claim(record, *F::kind[k], "operand", path) || !claim(record, target, "operand", path)
        || !number(operand.value(form), memberPath(path, form), target.width, &n))
        return false;
    record->set(*F::kind[k], kind);
    record->set(target, n);
    if (operand.contains(QLatin1String("bit"))) {
        uint32_t bitNumber = 0;
        if (!claim(record, *F::bit[k], "operand", path)
            || !number(operand.value(QLatin1String("bit")), memberPath(path, QStringLiteral("bit")), 1, &bitNumber))
            return false;
        record->set(*F::bit[k], bitNumber);
    }
    return true;
}

// The fonts, pictures and sounds in slot order.
QByteArray Compiler::preloadList() const
{
    // The conversion loses nothing: isPlainMemberName has refused characters above 0xFF.
    const auto latin1 = [](const QStringList &names) {
        QList<QByteArray> bytes;
        for (const QString &name : names)
            bytes.append(name.toLatin1());
        return bytes;
    };
    return writePreloadList({latin1(fontNames), latin1(pictureNames), latin1(soundNames)});
}

// Validates the document, compiles the sections in order of dependence, and assembles the members
// at the end. `project` is written only in that last part, so a failed compilation leaves it as it
// was.
bool Compiler::compile(const QByteArray &json, CompiledProject *project)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The offset is one past the character at fault.
        const QByteArray before = json.left(std::max(parseError.offset - 1, 0));
        return fail(QString(), QStringLiteral("line %1, column %2: %3")
                                   .arg(before.count('\n') + 1)
                                   .arg(before.size() - before.lastIndexOf('\n'))
                                   .arg(parseError.errorString()));
    }
    if (!document.isObject())
        return fail(QString(), QStringLiteral("a project is a JSON object"));
    int line = 0;
    // Works on the text, because the parsed document no longer shows that a key was there twice.
    const QString repeated = repeatedKey(json, &line);
    if (!repeated.isEmpty())
        return fail(repeated, QStringLiteral("the key is repeated (line %1); an object names each key once").arg(line));
    const QJsonObject top = document.object();
    QStringList sections = {QStringLiteral("settings"), QStringLiteral("fonts"), QStringLiteral("pictures"),
                            QStringLiteral("backgrounds"), QStringLiteral("layers"), QStringLiteral("datapoints"),
                            QStringLiteral("sounds"), QStringLiteral("scripts"), QStringLiteral("alarms"),
                            QStringLiteral("samplings"), QStringLiteral("slides")};
    for (const char *section : timeProgramSections)
        sections.append(QLatin1String(section));
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (!sections.contains(it.key()))
            return fail(it.key(), QStringLiteral("unknown section"));
        const bool isObject = it.key() == QLatin1String("settings") || it.key() == QLatin1String("datapoints");
        // After this check the sections can call toArray() or toObject() freely: a present section
        // has the right type, and a missing one reads as empty.
        if (isObject ? !it.value().isObject() : !it.value().isArray())
            return fail(it.key(), isObject ? QStringLiteral("expects a JSON object") : QStringLiteral("expects an array"));
    }
    if (!top.contains(QLatin1String("settings")))
        return fail(QStringLiteral("settings"), QStringLiteral("missing; a project needs at least the panel size"));

    const QJsonObject settingsJson = top.value(QLatin1String("settings")).toObject();
    // Reserved before any project file is named, even for sections the project leaves out, so a
    // font or picture cannot take the name of a data member.
    for (const char *name : {"settings.dat", "preload.dat", "strings.dat", "objects.dat", "layers.dat", "script.dat",
                             "scriptcmd.dat", "alarming.dat", "calendar.dat", "events.dat", "schedule.dat",
                             "sampling.dat"})
        usedNames.insert(QLatin1String(name));
    for (const DatapointMember &table : datapointMembers)
        usedNames.insert(QLatin1String(table.memberName));
    Record settings(settingsMemberSize);
    // Set without a claim, like the other defaults, so the project can still name the field.
    settings.bytes.replace(int(F::settingsMagic.offset), int(F::settingsMagic.size()), QByteArray(settingsMagicText, 4));
    QStringList otherKeys;
    // The layer names must come first, since the settings may have fields that take a layer by
    // name.
    if (!collectLayerNames(top.value(QLatin1String("layers")))
        || !setNamedFields(settingsJson, QStringLiteral("settings"), settingsFields, &settings, &otherKeys))
        return false;
    if (!otherKeys.isEmpty())
        return fail(memberPath(QStringLiteral("settings"), otherKeys.first()), QStringLiteral("unknown field"));
    // The backgrounds and slides are measured against this size, so it has to come from the named
    // fields; the raw bytes are applied further down.
    if (settings.get(F::panelWidth) == 0 || settings.get(F::panelHeight) == 0)
        return fail(QStringLiteral("settings"), QStringLiteral("panelWidth and panelHeight must be set"));
    // Before the layers, because objects look up fonts and pictures by slot. The three share
    // usedNames, so one name cannot serve a font and a sound.
    if (!compileFonts(top.value(QLatin1String("fonts"))) || !compilePictures(top.value(QLatin1String("pictures")))
        || !compileSounds(top.value(QLatin1String("sounds"))))
        return false;
    if (top.contains(QLatin1String("backgrounds"))
        && !compileBackgrounds(top.value(QLatin1String("backgrounds")), &settings,
                               settings.isNamed(F::backgroundCount)))
        return false;
    if (!compileSlides(top.value(QLatin1String("slides")),
                       QSize(int(settings.get(F::panelWidth)), int(settings.get(F::panelHeight)))))
        return false;
    // The raw bytes wait until compileBackgrounds has stored its count, and so can override it.
    if (!setRawBytes(settingsJson, QStringLiteral("settings"), &settings)
        || !compileLayers(top.value(QLatin1String("layers")))
        || !compileDatapoints(top.value(QLatin1String("datapoints")))
        || !compileScripts(top.value(QLatin1String("scripts")))
        || !compileAlarms(top.value(QLatin1String("alarms")), *this, &alarmRecords))
        return false;
    QList<ArchiveMember> timePrograms;
    QByteArray samplingRecords;
    if (!compileTimePrograms(*this, top, &timePrograms)
        || !compileSamplings(top.value(QLatin1String("samplings")), *this, &samplingRecords))
        return false;

    project->header = *archiveHeaderFor(settings.bytes);
    // Assembled after all sections have run, because strings.dat collects texts from several of
    // them. The order here is the order of the members in the archive.
    project->members = {{QStringLiteral("settings.dat"), settings.bytes},
                        {QStringLiteral("preload.dat"), preloadList()}};
    project->members << fontMembers << pictureMembers << soundMembers << backgroundMembers << slideMembers;
    // strings.dat and objects.dat are packed, while layers.dat goes in as plain records, as do
    // settings.dat, preload.dat and sampling.dat.
    project->members << ArchiveMember{QStringLiteral("strings.dat"), BlockCodec::packBlock(strings)}
                     << ArchiveMember{QStringLiteral("objects.dat"), BlockCodec::packBlock(objects)}
                     << ArchiveMember{QStringLiteral("layers.dat"), layerRecords};
    // Already packed, one by one, in compileDatapointTable.
    project->members << datapointTables;
    // The presence of the section decides, not its content: an empty scripts array still writes
    // both members, with no records.
    if (top.contains(QLatin1String("scripts")))
        project->members << ArchiveMember{QStringLiteral("script.dat"), BlockCodec::packBlock(scriptHeaders)}
                         << ArchiveMember{QStringLiteral("scriptcmd.dat"), BlockCodec::packBlock(scriptCommands)};
    if (top.contains(QLatin1String("alarms")))
        project->members << ArchiveMember{QStringLiteral("alarming.dat"), BlockCodec::packBlock(alarmRecords)};
    project->members << timePrograms;
    if (top.contains(QLatin1String("samplings")))
        project->members << ArchiveMember{QStringLiteral("sampling.dat"), samplingRecords};
    return true;
}

} // namespace

// Converts by whole code points, so a character outside the basic plane is reported as one value
// and not as two surrogates. On failure `bytes` holds the part converted so far, and `unmappable`
// is set in that case only.
bool toPanelText(const QString &text, QByteArray *bytes, uint *unmappable)
{
    static const QHash<uint, uint8_t> codes = [] {
        QHash<uint, uint8_t> map;
        // Inverts the decoding table once, at the first call. Code 0 is left out because a zero
        // byte ends a text in strings.dat; codes without a character return a negative value and
        // are skipped.
        for (int code = 1; code < 256; ++code)
            if (unicodeForPanelCode(uint8_t(code)) >= 0)
                map.insert(uint(unicodeForPanelCode(uint8_t(code))), uint8_t(code));
        return map;
    }();
    bytes->clear();
    for (const uint c : text.toUcs4()) {
        const auto it = codes.constFind(c);
        if (it == codes.constEnd()) {
            *unmappable = c;
            return false;
        }
        bytes->append(char(it.value()));
    }
    return true;
}

// The entry to the compiler. Relative paths in the JSON are resolved against `baseDir`, and
// `fileName` serves just for messages. On failure `error` is set and `project`, its list of input
// files included, is not touched.
bool compileProject(const QByteArray &json, const QString &fileName, const QString &baseDir,
                    CompiledProject *project, QString *error)
{
    Compiler compiler(fileName, baseDir);
    if (compiler.compile(json, project)) {
        project->inputFiles = compiler.inputFiles;
        return true;
    }
    *error = compiler.error;
    return false;
}

// A null result means that the archive could not be written, with the reason in `error`. The
// finished archive is packed as one block around members that may themselves be packed.
QByteArray packageFile(const CompiledProject &project, QString *error)
{
    const QByteArray archive = writeArchive(project.header, project.members, error);
    if (archive.isNull())
        return {};
    return BlockCodec::packBlock(archive);
}

// Returns nullptr for an opcode without a name, so callers need a fallback such as the number. The
// pointer refers to a constant string and stays valid.
const char *opcodeName(uint16_t opcode)
{
    for (const OpcodeName &known : opcodeNames)
        if (known.opcode == opcode)
            return known.name;
    return nullptr;
}

} // namespace vela
