// velapack diff on pairs of demo packages that differ by one edit of the
// project JSON: the report's lines, the layers whose drawing changed and the
// box of the change.
#include "DemoPairs.h"
#include "package/ScreenRecords.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace velapack;

namespace {

// `change` applied to the value at `path` (keys, and indexes of arrays).
QJsonValue edited(const QJsonValue &node, const QStringList &path, const std::function<QJsonValue(QJsonValue)> &change)
{
    if (path.isEmpty())
        return change(node);
    if (node.isArray()) {
        QJsonArray array = node.toArray();
        const int index = path.first().toInt();
        array[index] = edited(array[index], path.mid(1), change);
        return array;
    }
    QJsonObject object = node.toObject();
    object[path.first()] = edited(object.value(path.first()), path.mid(1), change);
    return object;
}

QJsonObject withValue(const QJsonObject &project, const QString &path, const QJsonValue &value)
{
    return edited(project, path.split(QLatin1Char('/')), [&](const QJsonValue &) { return value; }).toObject();
}

// Every object text `from` of the project replaced by `to`; the layers that show it.
QJsonObject withText(const QJsonObject &project, const QString &from, const QString &to, QSet<int> *layers)
{
    QJsonArray layerArray = project.value(QLatin1String("layers")).toArray();
    for (int l = 0; l < layerArray.size(); ++l) {
        QJsonObject layer = layerArray[l].toObject();
        QJsonArray objects = layer.value(QLatin1String("objects")).toArray();
        for (int k = 0; k < objects.size(); ++k) {
            QJsonObject object = objects[k].toObject();
            if (object.value(QLatin1String("text")).toString() != from)
                continue;
            object[QStringLiteral("text")] = to;
            objects[k] = object;
            layers->insert(l);
        }
        layer[QStringLiteral("objects")] = objects;
        layerArray[l] = layer;
    }
    QJsonObject result = project;
    result[QStringLiteral("layers")] = layerArray;
    return result;
}

QJsonObject withObjectInserted(const QJsonObject &project)
{
    return edited(project, {QStringLiteral("layers"), QStringLiteral("0"), QStringLiteral("objects")},
                  [](const QJsonValue &value) {
                      QJsonArray objects = value.toArray();
                      QJsonObject copy = objects[28].toObject();   // the label "Year"
                      copy[QStringLiteral("y1")] = 300;
                      objects.insert(20, copy);
                      return QJsonValue(objects);
                  })
        .toObject();
}

// The font `name` made from another BDF file (the demo's ter-u12n is 6 x 12 pixels, ter-u16n 8 x 16).
QJsonObject withFontFile(const QJsonObject &project, const QString &name, const QString &file)
{
    const QJsonArray fonts = project.value(QLatin1String("fonts")).toArray();
    for (int k = 0; k < fonts.size(); ++k)
        if (fonts[k].toObject().value(QLatin1String("name")).toString() == name)
            return withValue(project, QStringLiteral("fonts/%1/file").arg(k), file);
    return project;
}

// The layers with an object that writes in the font `name`.
QSet<int> layersWithFont(const QJsonObject &project, const QString &name)
{
    QSet<int> layers;
    const QJsonArray layerArray = project.value(QLatin1String("layers")).toArray();
    for (int l = 0; l < layerArray.size(); ++l)
        for (const QJsonValue &object : layerArray[l].toObject().value(QLatin1String("objects")).toArray())
            if (object.toObject().value(QLatin1String("font")).toString() == name)
                layers.insert(l);
    return layers;
}

int pictureIndex(const QJsonObject &project, const QString &name)
{
    const QJsonArray pictures = project.value(QLatin1String("pictures")).toArray();
    for (int k = 0; k < pictures.size(); ++k)
        if (pictures[k].toObject().value(QLatin1String("name")).toString() == name)
            return k;
    return -1;
}

// The dial with a 10 x 10 square painted at (2, 2) of the picture, written to `dir`.
QString paintedDial(const QTemporaryDir &dir)
{
    QImage dial(QStringLiteral(VELA_DEMO_DIR "/pictures/dial.png"));
    QPainter(&dial).fillRect(2, 2, 10, 10, QColor(0, 255, 0));
    const QString path = dir.filePath(QStringLiteral("dial.png"));
    dial.save(path);
    return path;
}

struct Case {
    const char *name;
    QJsonObject project;            // the demo with one edit
    QStringList records;            // the report's lines of records, in order
    QStringList members;            // the member lines, in order, their sizes "#"
    QSet<int> layers;               // the layers whose drawing changed
    QRect box;                      // the change's box on the first of them, when the case knows it
};

std::vector<Case> cases(const QJsonObject &demo, const QTemporaryDir &dir)
{
    QSet<int> outdoorLayers;
    const QJsonObject outdoor = withText(demo, QStringLiteral("Outdoor"), QStringLiteral("Outside"), &outdoorLayers);
    const int dial = pictureIndex(demo, QStringLiteral("dial.qvp"));
    const QSize dialSize = QImage(QStringLiteral(VELA_DEMO_DIR "/pictures/dial.png")).size();
    return {
        {"object colour", withValue(demo, QStringLiteral("layers/0/objects/1/colour"), QStringLiteral("0xFFFF0000")),
         {QStringLiteral("layers[0].objects[1].colour: 0xFF2EC4D6 -> 0xFFFF0000")},
         {QStringLiteral("member objects.dat: # bytes -> # bytes")}, {0},
         QRect(QPoint(0, 60), QPoint(479, 60))},   // the line object's x1, y1, x2, y2
        {"script command", withValue(demo, QStringLiteral("scripts/0/commands/1/op"), QStringLiteral("sub")),
         {QStringLiteral("scripts[0].commands[1]: add {register 1} {constant 2} -> sub {register 1} {constant 2}")},
         {QStringLiteral("member scriptcmd.dat: # bytes -> # bytes")}, {}, QRect()},
        {"string of two layers", outdoor, {QStringLiteral("strings[4]: \"Outdoor\" -> \"Outside\"")},
         {QStringLiteral("member strings.dat: # bytes -> # bytes")}, outdoorLayers, QRect()},
        {"picture", withValue(demo, QStringLiteral("pictures/%1/file").arg(dial), paintedDial(dir)), {},
         {QStringLiteral("member dial.qvp: # bytes -> # bytes (%1x%2 -> %1x%2, 100 pixels changed)")
              .arg(dialSize.width())
              .arg(dialSize.height())},
         {0}, QRect(30, 90, 10, 10)},   // the dial object stands at (28, 88)
        {"font", withFontFile(demo, QStringLiteral("small.qvf"), QStringLiteral("fonts/ter-u16n.bdf")), {},
         {QStringLiteral("member small.qvf: # bytes -> # bytes (6x12 -> 8x16 cells, # glyph pixels changed)")},
         layersWithFont(demo, QStringLiteral("small.qvf")), QRect()},
        {"alarm text",
         withValue(demo, QStringLiteral("alarms/0/conditions/0/text"), QStringLiteral("Kitchen window ajar")),
         {QStringLiteral("alarms[0].conditions[0].text: \"Kitchen window open\" -> \"Kitchen window ajar\"")},
         {QStringLiteral("member alarming.dat: # bytes -> # bytes")},
         {layerNamed(demo, QStringLiteral("alarmenable"))}, QRect()},
        {"schedule time", withValue(demo, QStringLiteral("schedules/0/entries/0/at"), QStringLiteral("Mon-Fri 06:30")),
         {QStringLiteral("schedules[0].minute[0]: 0 -> 30")},
         {QStringLiteral("member schedule.dat: # bytes -> # bytes")},
         {layerNamed(demo, QStringLiteral("programs")), layerNamed(demo, QStringLiteral("schedule")),
          layerNamed(demo, QStringLiteral("switchtime"))},
         QRect()},
        {"object inserted", withObjectInserted(demo),
         {QStringLiteral("layers[0].objectCount: 99 -> 100"),
          QStringLiteral("layers[0].objects[20]: inserted type 7 at (42, 300)-(0, 0)")},
         {QStringLiteral("member strings.dat: # bytes -> # bytes"),   // "Year" is now used first
          QStringLiteral("member objects.dat: # bytes -> # bytes"),
          QStringLiteral("member layers.dat: # bytes -> # bytes")},
         {0}, QRect()},
        {"member removed", withValue(demo, QStringLiteral("sounds"), QJsonArray()), {},
         {QStringLiteral("member preload.dat: # bytes -> # bytes"),
          QStringLiteral("member chime.qvs: removed # bytes")},
         {}, QRect()},
    };
}

TEST(PackageDiff, EachEditOfTheDemoShowsAsItsOwnChange)
{
    const QJsonObject demo = demoProject();
    ASSERT_FALSE(demo.isEmpty());
    const QByteArray before = buildProject(demo);
    ASSERT_FALSE(before.isEmpty());
    QTemporaryDir dir;
    for (const Case &c : cases(demo, dir)) {
        SCOPED_TRACE(c.name);
        DiffResult result;
        QString error;
        ASSERT_TRUE(diffPackages(before, buildProject(c.project), LayerChoice::Changed, &result, &error))
            << error.toStdString();
        QStringList records, members;
        for (const Change &change : result.records.changes)
            (change.path.startsWith(QLatin1String("member ")) ? members : records) << lineOf(change);
        members.replaceInStrings(QRegularExpression(QStringLiteral("\\d+ (bytes|glyph pixels)")), QStringLiteral("# \\1"));
        EXPECT_EQ(records.join(QLatin1Char('\n')).toStdString(), c.records.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(members.join(QLatin1Char('\n')).toStdString(), c.members.join(QLatin1Char('\n')).toStdString());
        QSet<int> layers;
        for (const LayerPicture &picture : result.layers) {
            layers.insert(picture.newLayer);
            EXPECT_EQ(picture.oldLayer, picture.newLayer);
            EXPECT_GT(picture.changedPixels, 0);
            EXPECT_TRUE(picture.difference.rect().contains(picture.box));
        }
        EXPECT_EQ(layers, c.layers);
        if (!c.box.isNull()) {
            EXPECT_EQ(result.layers.value(0).box, c.box);
        }
        EXPECT_FALSE(result.same());
    }
}

TEST(PackageDiff, TheSameProjectBuiltTwiceIsTheSame)
{
    const QJsonObject demo = demoProject();
    DiffResult result;
    QString error;
    ASSERT_TRUE(diffPackages(buildProject(demo), buildProject(demo), LayerChoice::All, &result, &error));
    EXPECT_TRUE(result.records.changes.isEmpty());
    EXPECT_TRUE(result.same());
    // --layers all: every layer drawn, none changed.
    EXPECT_EQ(result.layers.size(), demo.value(QLatin1String("layers")).toArray().size());
    for (const LayerPicture &picture : result.layers)
        EXPECT_EQ(picture.changedPixels, 0);
}

// Bytes that several fields share are named once: by the first field of the
// table, or by the name the record's use prefers; bytes no field names are
// raw "@OFFSET" bytes.
TEST(RecordDiff, NamesSharedBytesOnce)
{
    uint8_t before[vela::objectRecordSize] = {}, after[vela::objectRecordSize] = {};
    before[112] = 1, after[112] = 7;   // saveRect[0], compareValue, operand, step, holdCount
    before[60] = 3, after[60] = 4;     // no field
    const auto lines = [&](const std::vector<const char *> &preferred) {
        QList<Change> changes;
        diffFields(vela::objectFields, before, after, QStringLiteral("x"), -1, ReferenceMaps(), DiffTexts(), &changes, 0,
                   0, preferred);
        QStringList text;
        for (const Change &change : changes)
            text << lineOf(change);
        return text.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(lines({}), "x.saveRect[0]: 1 -> 7\nx.@60: [3] -> [4]");
    EXPECT_EQ(lines({"compareValue", "operator"}), "x.compareValue: 1 -> 7\nx.@60: [3] -> [4]");
}

// Insertions and removals around a change: the records between two matches
// pair by index, the rest are inserted or removed, and a record that moved
// can be paired again.
TEST(Alignment, MatchesEqualRecordsAndPairsTheRestByIndex)
{
    const auto records = [](const char *letters) {
        QList<QByteArray> list;
        for (const char *c = letters; *c; ++c)
            list.append(QByteArray(1, *c));
        return list;
    };
    const auto text = [](const QList<RecordPair> &pairs) {
        QStringList words;
        for (const RecordPair &pair : pairs)
            words << QStringLiteral("%1:%2").arg(pair.oldIndex).arg(pair.newIndex);
        return words.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(text(alignRecords(records("abcd"), records("abXcd"))), "0:0 1:1 -1:2 2:3 3:4");
    EXPECT_EQ(text(alignRecords(records("abcd"), records("aXcd"))), "0:0 1:1 2:2 3:3");
    EXPECT_EQ(text(alignRecords(records("abcd"), records("acd"))), "0:0 1:-1 2:1 3:2");
    EXPECT_EQ(text(alignRecords(records("abcde"), records("aXcYe"))), "0:0 1:1 2:2 3:3 4:4");
    QList<RecordPair> moved = alignRecords(records("abcd"), records("dabc"));
    pairMovedRecords(records("abcd"), records("dabc"), &moved);
    EXPECT_EQ(text(moved), "0:1 1:2 2:3 3:0");
}

} // namespace
