/*
 * Tests the compiler that turns a JSON project description into the members of a panel package. A
 * test hands JSON to the fixture's compile(), which runs buildProject() against a temporary
 * directory of sample files and keeps the outcome in the shared `built`; the helpers then cut
 * 128-byte records out of the members and compare bytes at fixed offsets. Failing projects go
 * through errorOf(), and the tests match the message, which names the JSON path of the fault.
 * Since each compile replaces `built`, members must be inspected before the next project is
 * compiled. The later tests cover the package round trip, scripts and the examples of the
 * documentation page.
 */
#include "PanelRun.h"
#include "BuiltProject.h"

#include "graphics/BdfFont.h"
#include "package/BlockCodec.h"
#include "package/ScreenRecords.h"
#include "package/ScriptRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

namespace vela {
namespace {

// A 4 x 6 cell with one glyph, 'A'.
const char tinyBdf[] =
    "STARTFONT 2.1\n"
    "FONT -test-tiny\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 4 6 0 -1\n"
    "CHARS 1\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "BBX 4 5 0 0\n"
    "BITMAP\n"
    "60\n90\nF0\n90\n90\n"
    "ENDCHAR\n"
    "ENDFONT\n";

// The smallest valid project around `rest`, which is spliced in after the
// settings (start it with a comma).
QByteArray project(const QByteArray &rest)
{
    // The literal closes the settings object but not the outer one; the final brace does that
    // after `rest`. The 480 x 800 size matters to the background and slide tests, whose pictures
    // must match it.
    return QByteArray(R"({"settings": {"panelWidth": 480, "panelHeight": 800, "modelCode": 6})") + rest + "}";
}

// Reads four bytes, lowest first, whatever the byte order of the host. There is no bounds check,
// so offset + 4 must not exceed the array; the tests that index deeply assert the member or record
// size first.
uint32_t u32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + offset);
}

// The 2-byte counterpart of u32(), with the same precondition: offset + 2 must lie within the
// array. The result is unsigned, so a stored -4 reads back as 0xFFFC.
uint16_t u16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<uint16_t>(bytes.constData() + offset);
}

// GoogleTest makes a new fixture object for each test, so no files or results pass from one test
// to the next. Within one test, `built` holds the outcome of the latest compile() alone.
class ProjectCompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the file helpers are not used
        // on a directory that was never created.
        ASSERT_TRUE(dir.isValid());
        writeFile("font.bdf", tinyBdf);
        QString fontError;
        // Makes a ready panel font from the tiny BDF, limited to code 65, the one glyph it has.
        // Tests need both forms because the compiler converts a BDF file but copies a panel font
        // unchanged.
        writeFile("tiny.qvf", convertBdfFont(tinyBdf, "tiny", 65, 65, &fontError));
        writeFile("logo.png", pngMember(20, 10));
        // Static, so the full-size picture is encoded once per run of the test program and not
        // again for each test. Its size equals the panel size in project(), which makes it valid
        // as a background or slide.
        static const QByteArray panelSized = pngMember(480, 800);
        writeFile("back.png", panelSized);
        // One tenth of the panel in both directions: a valid picture whose only fault is its size,
        // so it reaches the size check for backgrounds and slides and not the "is not a picture"
        // error.
        writeFile("small.png", pngMember(48, 80));
        writeFile("junk.bin", "not a picture, not a font");
    }

    // Writes below the temporary directory; `name` may contain a subdirectory, but that must exist
    // already, because opening a file does not create directories. The file is flushed and closed
    // when `file` goes out of scope, so the compiler sees the full content. A failed ASSERT_TRUE
    // leaves this helper, not the calling test.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Replaces `built` whether the project compiles or not. The temporary directory is passed as
    // the base for relative "file" entries, so a project can name "logo.png" without a path.
    bool compile(const QByteArray &json)
    {
        built = buildProject(json, dir.path());
        return built.ok;
    }

    // The error of a project that must not compile.
    std::string errorOf(const QByteArray &json)
    {
        // A non-fatal check, so the message is still returned when the project compiles by
        // mistake. The caller's comparison then fails as well, and the JSON printed here tells
        // which case it was.
        EXPECT_FALSE(compile(json)) << json.constData();
        return built.error.toStdString();
    }

    // Returns the bytes as they lie in the archive. Packed members such as objects.dat,
    // strings.dat and the script tables still have to go through BlockCodec::unpackBlock().
    QByteArray member(const char *name) const { return built.member(name); }

    // Keeps the order of the archive, so comparing the list checks the order of the members as
    // well as their presence.
    QStringList memberNames() const
    {
        QStringList names;
        for (const ArchiveMember &m : built.project.members)
            names << m.name;
        return names;
    }

    // Unpacks the member again on each call, so tests that read many fields keep the record in a
    // local first.
    QByteArray objects() const { return BlockCodec::unpackBlock(member("objects.dat")); }
    QByteArray strings() const { return BlockCodec::unpackBlock(member("strings.dat")); }
    // Object record k of objects.dat.
    QByteArray object(int k) const { return objects().mid(k * 128, 128); }
    // layers.dat is stored plain, so it is cut without unpacking, unlike objects.dat. An index
    // past the end gives an empty or short array because mid() clips, which is why tests check a
    // size before reading fields.
    QByteArray layer(int k) const { return member("layers.dat").mid(k * 128, 128); }

    // The directory and its files are deleted when the fixture is destroyed.
    QTemporaryDir dir;
    // Holds the ok flag, the error text and the project of the latest compile(). Failure messages
    // may stream built.error after the condition, because the condition, and with it the compile,
    // is evaluated first.
    BuiltProject built;
};

// Sets named object fields in one record and reads each back at its offset. Neighbouring fields
// mostly get different values, so two swapped offsets show up as a mismatch.
TEST_F(ProjectCompilerTest, ObjectFieldsLandAtTheirOffsets)
{
    ASSERT_TRUE(compile(project(R"(, "layers": [{"objects": [
        {"type": 9, "style": 1, "x1": -10, "y1": 20, "x2": 300, "y2": "0x40", "colour": "0xFF102030",
         "flags": "0x20000", "auxWord": 7, "textOrientation": 3, "textAlign": 2, "accessByte": 4,
         "condition": 2, "scaleX": 2, "scaleY": 3, "valueAddress": 100, "valueAddress2": 200,
         "bitNumber": 5, "bitNumber2": 6, "valueType": 5, "valueType2": 6, "count": 10, "curveCount": 1,
         "lineGap": 4, "fontSlot": 0, "linkLayer": 1, "pressId": 300, "releaseId": 301, "scale": 1,
         "decimals": 10, "offset": -5, "minValue": 0, "maxValue": 1000, "backColour": "0xFF000000",
         "colour2": 1, "datapointLink": 9, "saveRect": [1, 2, 3, -4], "pictureRef": 11, "textOffset": 12}
    ]}, {}])")))
        << built.error.toStdString();
    const QByteArray r = object(0);
    ASSERT_EQ(r.size(), 128);
    EXPECT_EQ(uint8_t(r[0]), 9);
    EXPECT_EQ(uint8_t(r[1]), 1);
    // Negative numbers are stored in two's complement: -10 becomes 2^32 - 10 = 0xFFFFFFF6.
    EXPECT_EQ(u32(r, 4), 0xFFFFFFF6u);
    EXPECT_EQ(u32(r, 8), 20u);
    EXPECT_EQ(u32(r, 12), 300u);
    // The JSON gives this one as the text "0x40"; hexadecimal values are written as strings
    // because JSON has no hexadecimal numbers.
    EXPECT_EQ(u32(r, 16), 0x40u);
    EXPECT_EQ(u32(r, 20), 0xFF102030u);
    EXPECT_EQ(u32(r, 24), 0x20000u);
    EXPECT_EQ(u32(r, 28), 7u);
    EXPECT_EQ(u16(r, 32), 3u);
    EXPECT_EQ(uint8_t(r[34]), 2);
    EXPECT_EQ(uint8_t(r[35]), 4);
    EXPECT_EQ(u16(r, 36), 2u);
    EXPECT_EQ(uint8_t(r[38]), 2);
    EXPECT_EQ(uint8_t(r[39]), 3);
    EXPECT_EQ(u32(r, 40), 100u);
    EXPECT_EQ(u32(r, 44), 200u);
    EXPECT_EQ(uint8_t(r[58]), 5);
    EXPECT_EQ(uint8_t(r[59]), 6);
    EXPECT_EQ(uint8_t(r[64]), 5);
    EXPECT_EQ(uint8_t(r[65]), 6);
    EXPECT_EQ(uint8_t(r[66]), 10);
    EXPECT_EQ(uint8_t(r[67]), 1);
    EXPECT_EQ(uint8_t(r[68]), 4);
    EXPECT_EQ(u16(r, 70), 0u);
    EXPECT_EQ(u16(r, 72), 1u);
    EXPECT_EQ(u16(r, 74), 300u);
    EXPECT_EQ(u16(r, 76), 301u);
    EXPECT_EQ(u32(r, 80), 1u);
    EXPECT_EQ(u32(r, 84), 10u);
    EXPECT_EQ(u32(r, 88), 0xFFFFFFFBu);
    EXPECT_EQ(u32(r, 92), 0u);
    EXPECT_EQ(u32(r, 96), 1000u);
    EXPECT_EQ(u32(r, 100), 0xFF000000u);
    EXPECT_EQ(u32(r, 104), 1u);
    EXPECT_EQ(u32(r, 108), 9u);
    // saveRect is one array field of four 2-byte values, so its elements lie at 112, 114, 116 and
    // 118. The last one, -4, is cut to 16 bits and reads as 0xFFFC.
    EXPECT_EQ(u16(r, 112), 1u);
    EXPECT_EQ(u16(r, 114), 2u);
    EXPECT_EQ(u16(r, 116), 3u);
    EXPECT_EQ(u16(r, 118), 0xFFFCu);
    EXPECT_EQ(u32(r, 120), 11u);
    EXPECT_EQ(u32(r, 124), 12u);
    // Bytes without a name stay 0.
    for (int k : {2, 3, 48, 57, 60, 63, 69, 78, 79})
        EXPECT_EQ(r[k], 0) << k;
}

// Objects of all layers share one table, and a layer record points into it with a first index at 0
// and a count at 4. With 2, 1 and 0 objects the runs are (0, 2), (2, 1) and (3, 0).
TEST_F(ProjectCompilerTest, LayerRecordsTakeTheirObjectRunsAndFields)
{
    ASSERT_TRUE(compile(project(R"(, "layers": [
        {"name": "home", "objects": [{"type": 1}, {"type": 2}]},
        {"name": "popup", "layerFlags": "0x1C", "clearColour": "0xFF000080", "originX": -3, "originY": 4,
         "popupWidth": 231, "popupHeight": 278, "sourceAddress": 1, "dialogAddress": 2, "dialogValueType": 6,
         "accessLevel": 3, "dialogBit": 7, "returnLayer": "home", "grantedLayer": 0, "swipeRight": "home",
         "swipeUp": 1, "dialogFlags": "0x7020", "dialogSource": 8, "dialogIndex": 9, "dialogParam": "0xBA000000",
         "dialogOptions": 16, "dialogMin": 0, "dialogMax": 99999999, "dialogLength": 8,
         "objects": [{"type": 3}]},
        {}
    ])")))
        << built.error.toStdString();
    ASSERT_EQ(member("layers.dat").size(), 3 * 128);
    EXPECT_EQ(objects().size(), 3 * 128);
    const QByteArray home = layer(0);
    EXPECT_EQ(u32(home, 0), 0u);
    EXPECT_EQ(u32(home, 4), 2u);
    // The four swipe targets are layer indexes, and 0 is a valid one, so an unset swipe needs
    // 0xFFFF. A default of 0 would send each swipe to the first layer.
    for (int offset : {48, 50, 52, 54})
        EXPECT_EQ(u16(home, offset), 0xFFFFu) << "swipes default to none";
    const QByteArray popup = layer(1);
    EXPECT_EQ(u32(popup, 0), 2u);
    EXPECT_EQ(u32(popup, 4), 1u);
    EXPECT_EQ(u32(popup, 8), 0xFF000080u);
    EXPECT_EQ(u32(popup, 12), 0x1Cu);
    EXPECT_EQ(u32(popup, 16), 0xFFFFFFFDu);
    EXPECT_EQ(u32(popup, 20), 4u);
    EXPECT_EQ(u32(popup, 24), 231u);
    EXPECT_EQ(u32(popup, 28), 278u);
    EXPECT_EQ(u32(popup, 32), 1u);
    EXPECT_EQ(u32(popup, 36), 2u);
    EXPECT_EQ(uint8_t(popup[40]), 6);
    EXPECT_EQ(uint8_t(popup[41]), 3);
    EXPECT_EQ(uint8_t(popup[42]), 7);
    // returnLayer "home" resolves to index 0, which looks like an untouched field. The swipes
    // below tell more: swipeRight at 48 becomes 0 from its default 0xFFFF, while the unset
    // swipeLeft at 50 keeps 0xFFFF.
    EXPECT_EQ(u16(popup, 44), 0u);
    EXPECT_EQ(u16(popup, 46), 0u);
    EXPECT_EQ(u16(popup, 48), 0u);
    EXPECT_EQ(u16(popup, 50), 0xFFFFu);
    EXPECT_EQ(u16(popup, 54), 1u);
    EXPECT_EQ(u32(popup, 56), 0x7020u);
    EXPECT_EQ(u32(popup, 60), 8u);
    EXPECT_EQ(u32(popup, 64), 9u);
    EXPECT_EQ(u32(popup, 68), 0xBA000000u);
    EXPECT_EQ(u32(popup, 72), 16u);
    EXPECT_EQ(u32(popup, 76), 0u);
    EXPECT_EQ(u32(popup, 80), 99999999u);
    EXPECT_EQ(u32(popup, 84), 8u);
    const QByteArray empty = layer(2);
    // An empty layer still gets the running object total as its first index, here 2 + 1 = 3, with
    // a count of 0.
    EXPECT_EQ(u32(empty, 0), 3u);
    EXPECT_EQ(u32(empty, 4), 0u);
}

// Every number field of the layer and object tables, named alone in its own
// record, lands at the table's offset with the table's width: the compiler
// knows the fields only through the record tables.
TEST_F(ProjectCompilerTest, EveryTableFieldCompilesToItsOffset)
{
    // Pairs a field table with the kind of record it describes, because a layer field goes
    // straight into a layer while an object field needs a layer around its object.
    struct Table {
        const FieldTable *fields;
        bool isLayer;
    };
    // A field added to either table is covered without a change here, as long as a plain number is
    // a valid value for it.
    for (const Table &t : {Table{&layerFields, true}, Table{&objectFields, false}}) {
        for (const RecordField &field : *t.fields) {
            // 0x5A in every value (an array gets `count` of them), cut to the width.
            QByteArray value = "90";
            // An array field gets exactly `count` elements: for count 4 this is three times "90, "
            // and a closing "90]", so there is no trailing comma, which JSON forbids.
            if (field.count > 1)
                value = "[" + QByteArray("90, ").repeated(int(field.count) - 1) + "90]";
            const QByteArray entry = "{\"" + QByteArray(field.name) + "\": " + value + "}";
            const QByteArray layers = t.isLayer ? "[" + entry + "]" : "[{\"objects\": [" + entry + "]}]";
            // Compiles one project per field, so a field cannot hide behind the bytes of another
            // and fields that share bytes do not collide.
            ASSERT_TRUE(compile(project(", \"layers\": " + layers))) << field.name << ": " << built.error.toStdString();
            const QByteArray record = t.isLayer ? layer(0) : object(0);
            ASSERT_EQ(record.size(), 128) << field.name;
            // Element k starts at offset + k * width, and its lowest byte must be 90. For four
            // 2-byte values at 112 the loop looks at 112, 114, 116 and 118.
            for (uint32_t k = 0; k < field.count; ++k)
                EXPECT_EQ(uint8_t(record[int(field.offset + k * field.width)]), 90) << field.name << "[" << k << "]";
            // The value 90 fits one byte, so the upper bytes of the first element must be 0. A
            // field written too narrow or at a shifted offset fails one of the two loops.
            for (uint32_t b = 1; b < field.width; ++b)
                EXPECT_EQ(uint8_t(record[int(field.offset + b)]), 0) << field.name << " byte " << b;
        }
    }
}

// Covers the settings record, whose values come as numbers, hex texts, dotted addresses, layer
// names, arrays, a text and raw "@" keys. The project has two layers because startScreen names the
// second one.
TEST_F(ProjectCompilerTest, SettingsFieldsLandAtTheirOffsets)
{
    ASSERT_TRUE(compile(R"({"settings": {
        "panelWidth": 800, "panelHeight": 480, "modelCode": 6, "panelFlags": "0x01000081", "protocolFlags": 6,
        "ipAddress": "192.168.1.20", "subnetMask": "255.255.255.0", "gatewayAddress": "0x0101A8C0",
        "serverAddress": 0, "startScreen": "second", "homeScreen": 0, "homeTimeout": 120, "standbyTimeout": 600,
        "screenSaverKind": 2, "screenSaverTimeout": 900, "backgroundNumber": 1, "backgroundCount": 3,
        "accessTimeout": 60, "accessCodes": [1111, 2222, 0, 0, 0, 0, 0, 8888],
        "projectName": "Grünes Haus", "auxAddresses": ["10.0.0.1", 0, 0, "0xFFFFFFFF"],
        "reserved": "0xABCD", "level1": 5, "runState": 9, "standbyLevel": 2, "statusSetting": 3,
        "lonSetting1": 11, "lonSetting2": 12, "@2568": [7], "@2696": [1, 2]
      }, "layers": [{}, {"name": "second"}]})"))
        << built.error.toStdString();
    const QByteArray s = member("settings.dat");
    // The record has a fixed size of 5120 bytes however few settings are given; the size is
    // asserted first so that the reads up to offset 4624 stay inside it.
    ASSERT_EQ(s.size(), 5120);
    EXPECT_EQ(s.left(4), QByteArray("!SVQ"));
    EXPECT_EQ(u32(s, 4), 800u);
    EXPECT_EQ(u32(s, 8), 480u);
    EXPECT_EQ(u32(s, 12), 6u);
    EXPECT_EQ(u32(s, 16), 0xABCDu);
    EXPECT_EQ(u32(s, 20), 0x01000081u);
    EXPECT_EQ(u32(s, 24), 6u);
    EXPECT_EQ(s.mid(28, 4), QByteArray("\xC0\xA8\x01\x14", 4));   // first dotted byte lowest
    EXPECT_EQ(s.mid(32, 4), QByteArray("\xFF\xFF\xFF\x00", 4));
    // The gateway is given as the number 0x0101A8C0. Stored lowest byte first it becomes C0 A8 01
    // 01, the same layout as the dotted texts above, so both notations are interchangeable.
    EXPECT_EQ(s.mid(36, 4), QByteArray("\xC0\xA8\x01\x01", 4));
    // The layer name "second" has been replaced by its index, 1, even though the layers section
    // comes after the settings in the text.
    EXPECT_EQ(u32(s, 44), 1u);
    EXPECT_EQ(u32(s, 48), 0u);
    EXPECT_EQ(u32(s, 52), 120u);
    EXPECT_EQ(u32(s, 68), 600u);
    EXPECT_EQ(u32(s, 72), 2u);
    EXPECT_EQ(u32(s, 76), 900u);
    EXPECT_EQ(u32(s, 80), 1u);
    EXPECT_EQ(u32(s, 84), 3u);
    EXPECT_EQ(u32(s, 16), 0xABCDu);
    EXPECT_EQ(u32(s, 56), 5u);
    EXPECT_EQ(u32(s, 60), 9u);
    EXPECT_EQ(u32(s, 64), 2u);
    EXPECT_EQ(u32(s, 88), 3u);
    EXPECT_EQ(u32(s, 516), 11u);
    EXPECT_EQ(u32(s, 520), 12u);
    EXPECT_EQ(u32(s, 104), 60u);
    EXPECT_EQ(u32(s, 108), 1111u);   // level 1 at 104 + 4
    EXPECT_EQ(u32(s, 112), 2222u);
    EXPECT_EQ(u32(s, 136), 8888u);   // level 8 at 104 + 32
    // The length is passed explicitly because the expected bytes include the closing zero. The
    // umlaut takes two bytes in UTF-8, so the 11 characters give 12 bytes and the zero makes 13.
    // Object texts, by contrast, are stored in Windows-1252.
    EXPECT_EQ(s.mid(144, 13), QByteArray("Gr\xC3\xBCnes Haus\0", 13));   // UTF-8, zero-ended
    // auxAddresses is an array of 4-byte values from 4612, so its fourth element lies at 4612 + 3
    // * 4 = 4624, checked next. A list may mix dotted texts, numbers and hex texts.
    EXPECT_EQ(s.mid(4612, 4), QByteArray("\x0A\x00\x00\x01", 4));
    EXPECT_EQ(u32(s, 4624), 0xFFFFFFFFu);
    // The raw keys "@2568" and "@2696" were given arrays, which write one byte per element; a
    // plain number would have written four.
    EXPECT_EQ(uint8_t(s[2568]), 7);
    EXPECT_EQ(uint8_t(s[2696]), 1);
    EXPECT_EQ(uint8_t(s[2697]), 2);
    // The package header repeats the panel size, the model code and the reserved word of the
    // settings, so both places must be filled from the same values.
    EXPECT_EQ(built.project.header.width, 800u);
    EXPECT_EQ(built.project.header.height, 480u);
    EXPECT_EQ(built.project.header.modelCode, 6u);
    EXPECT_EQ(built.project.header.reserved, 0xABCDu);
}

// Pins the accepted range of a field by its width: from the lowest signed to the highest unsigned
// value. One byte takes -128 to 255, four bytes take -2147483648 to 4294967295, so -1 and
// 4294967295 give the same bytes.
TEST_F(ProjectCompilerTest, NumbersInRangeAndOutOfIt)
{
    // A row with `bytes` expects success and compares them at `offset`. A row without expects a
    // failure whose message contains `error`, and its offset is not used.
    struct Case {
        const char *field;        // an object field and its JSON value
        const char *bytes;        // the field's bytes in the record, hex; null: an error
        int offset;
        const char *error;        // part of the error message
    };
    // Hex bytes are in storage order: 1e3 is 1000 = 0x03E8 and so "e8030000". Leading zeros in a
    // hex text do not count towards the width, which is why "0x0000000000FF" fits four bytes.
    // Decimal digits in quotes are refused; a text must be hex with the 0x prefix or, for a type,
    // a known name.
    const Case cases[] = {
        {R"("x1": -1)", "ffffffff", 4, nullptr},
        {R"("x1": 4294967295)", "ffffffff", 4, nullptr},
        {R"("x1": -2147483648)", "00000080", 4, nullptr},
        {R"("x1": 1e3)", "e8030000", 4, nullptr},
        {R"("colour": "0xFF000080")", "800000ff", 20, nullptr},
        {R"("colour": "0x0000000000FF")", "ff000000", 20, nullptr},
        {R"("type": 255)", "ff", 0, nullptr},
        {R"("type": -128)", "80", 0, nullptr},
        {R"("pressId": "0xFFFF")", "ffff", 74, nullptr},
        {R"("x1": 4294967296)", nullptr, 0, "x1: 4294967296 does not fit a 4-byte field"},
        {R"("x1": -2147483649)", nullptr, 0, "does not fit a 4-byte field"},
        {R"("type": 256)", nullptr, 0, "type: 256 does not fit a 1-byte field"},
        {R"("type": -129)", nullptr, 0, "does not fit a 1-byte field"},
        {R"("pressId": "0x10000")", nullptr, 0, "pressId: 0x10000 does not fit a 2-byte field"},
        {R"("x1": 1.5)", nullptr, 0, "x1: 1.5 is not a whole number"},
        {R"("x1": "12")", nullptr, 0, R"(x1: "12" is not a number)"},
        {R"("x1": "0x")", nullptr, 0, "is not a number"},
        {R"("x1": "0x12g")", nullptr, 0, "is not a number"},
        {R"("x1": " 0x12")", nullptr, 0, "is not a number"},
        {R"("x1": true)", nullptr, 0, "x1: expects a number"},
        {R"("x1": [1])", nullptr, 0, "x1: expects a number"},
        {R"("saveRect": [1, 2, 3, 4, 5])", nullptr, 0, "saveRect: expects an array of up to 4 values"},
        {R"("saveRect": [1, 70000])", nullptr, 0, "saveRect[1]: 70000 does not fit a 2-byte field"},
        // Huge numbers are said in short, with the field's range.
        {R"("x1": 1e300)", nullptr, 0, "x1: 1e+300 does not fit a 4-byte field (-2147483648..4294967295)"},
        {R"("x1": -123456789012345678901234567890)", nullptr, 0, "x1: -1.23e+29 does not fit a 4-byte field"},
        // Types by name as well as by number.
        {R"("type": "rectangle")", "03", 0, nullptr},
        {R"("type": "valueDisplay")", "09", 0, nullptr},
        {R"("type": "screenArea29")", "1d", 0, nullptr},
        {R"("type": "0x0B")", "0b", 0, nullptr},
        {R"("type": "rect")", nullptr, 0, R"(type: unknown object type "rect")"},
    };
    for (const Case &c : cases) {
        const QByteArray json = project(QByteArray(", \"layers\": [{\"objects\": [{") + c.field + "}]}]");
        if (c.bytes) {
            ASSERT_TRUE(compile(json)) << c.field << ": " << built.error.toStdString();
            // The hex text also sets how many bytes are compared, so a 1-byte field is checked on
            // its own byte and not on its neighbours.
            const QByteArray expected = QByteArray::fromHex(c.bytes);
            EXPECT_EQ(object(0).mid(c.offset, expected.size()).toHex(), expected.toHex()) << c.field;
        } else {
            EXPECT_NE(errorOf(json).find(c.error), std::string::npos)
                << c.field << " gave: " << built.error.toStdString();
            // Keeps a huge input from being echoed digit by digit; the 30-digit number in the
            // table must come back as -1.23e+29.
            EXPECT_LT(built.error.size(), 160) << "a short line: " << built.error.toStdString();
        }
    }
}

// Checks whole message beginnings, so the path from the section down to the key, with its array
// indexes, is part of what callers can rely on.
TEST_F(ProjectCompilerTest, UnknownKeysAndSectionsNameTheirPath)
{
    struct Case {
        const char *json;
        const char *error;
    };
    // Different keys may share bytes of a record, and setting both is an error instead of a silent
    // overwrite. Raw keys follow the same rule among themselves: "@20" with a number covers bytes
    // 20 to 23 and "@0x16" starts at 22, so they overlap. A raw number also has to fit the record:
    // "@126" would end at 130, past 128. In the syntax error, column 17 is where the 1 stands
    // after the key and a space.
    const Case cases[] = {
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "movies": []})",
         "project.json: movies: unknown section"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1, "panelWidht": 2}})",
         "project.json: settings.panelWidht: unknown field"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{}, {}, {"objects": [{}, {}, {}, {}, {}, {"colr": 1}]}]})",
         "project.json: layers[2].objects[5].colr: unknown field"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"originZ": 1}]})",
         "project.json: layers[0].originZ: unknown field"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "fonts": [{"name": "a.qvf", "file": "font.bdf", "size": 8}]})",
         "project.json: fonts[0].size: unknown field"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "pictures": [{"name": "p.qvp", "png": "logo.png"}]})",
         "project.json: pictures[0].png: unknown field"},
        {R"({"layers": []})",
         "project.json: settings: missing; a project needs at least the panel size"},
        {R"({"settings": {"panelWidth": 1}})",
         "project.json: settings: panelWidth and panelHeight must be set"},
        {R"({"settings": [], "layers": []})",
         "project.json: settings: expects a JSON object"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": {}})",
         "project.json: layers: expects an array"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"type": 7, "fontSlot": 1, "radius": 2}]}]})",
         R"(project.json: layers[0].objects[0].radius: sets the same bytes as "fontSlot")"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"textOffset": 0, "text": "a"}]}]})",
         R"(project.json: layers[0].objects[0].text: sets the same bytes as "textOffset")"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"format": "%u", "text": "a"}]}]})",
         R"(project.json: layers[0].objects[0].text: sets the same bytes as "format")"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"@126": 1}]}]})",
         "project.json: layers[0].objects[0].@126: 4 bytes at offset 126 do not fit the 128-byte record"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"@20": 1, "@0x16": [1]}]}]})",
         "project.json: layers[0].objects[0].@20: overlaps another raw key"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"@x": 1}]}]})",
         R"(project.json: layers[0].objects[0].@x: a raw key is "@" and a byte offset)"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"@4": [256]}]}]})",
         "project.json: layers[0].objects[0].@4[0]: 256 does not fit a 1-byte field"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1, "projectName": "0123456789012345678901234567890123456789012345678"}})",
         "project.json: settings.projectName: has 49 bytes in UTF-8, more than 48"},
        {"{\"settings\": {\n  \"panelWidth\": 1,\n  \"panelHeight\" 1}}",
         "project.json: line 3, column 17: missing name separator"},
        // A key named twice is an error, wherever the object lies; the same
        // key in two objects is not.
        {"{\"settings\": {\"panelWidth\": 1, \"panelHeight\": 1,\n \"panelWidth\": 2}}",
         "project.json: settings.panelWidth: the key is repeated (line 2)"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"objects": [{"x1": 1}, {"x1": 1, "y1": 2, "x1": 3}]}]})",
         "project.json: layers[0].objects[1].x1: the key is repeated (line 1)"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [], "layers": []})",
         "project.json: layers: the key is repeated (line 1)"},
        {R"({"settings": {"panelWidth": 1, "panelHeight": 1}, "layers": [{"name": "a, \"name\": b", "name": "c"}]})",
         "project.json: layers[0].name: the key is repeated (line 1)"},
    };
    for (const Case &c : cases) {
        const std::string message = errorOf(c.json);
        // Compares only the beginning of the message, so a row may leave out the end but not the
        // "project.json:" prefix or any part of the path.
        EXPECT_EQ(message.substr(0, strlen(c.error)), c.error) << c.json;
    }
}

// Names may be used before the layer is defined: "main" swipes to "menu" and the settings name
// both. The compiler therefore has to know all layer names before it resolves a reference.
TEST_F(ProjectCompilerTest, LayerNamesStandForTheirIndex)
{
    ASSERT_TRUE(compile(R"({"settings": {"panelWidth": 480, "panelHeight": 800, "startScreen": "menu", "homeScreen": "main"},
        "layers": [
          {"name": "main", "swipeLeft": "menu", "objects": [{"type": 9, "linkLayer": "keypad"}]},
          {"name": "menu", "swipeRight": "main", "swipeDown": "0x2", "returnLayer": "keypad"},
          {"name": "keypad"}
        ]})"))
        << built.error.toStdString();
    const QByteArray s = member("settings.dat");
    EXPECT_EQ(u32(s, 44), 1u);
    EXPECT_EQ(u32(s, 48), 0u);
    EXPECT_EQ(u16(layer(0), 50), 1u);
    EXPECT_EQ(u16(layer(1), 48), 0u);
    // "0x2" is read as the number 2 and not as a name. This is why a layer name may not begin with
    // "0x": it could not be told from an index.
    EXPECT_EQ(u16(layer(1), 52), 2u);
    EXPECT_EQ(u16(layer(1), 44), 2u);
    EXPECT_EQ(u16(object(0), 72), 2u);

    struct Case {
        const char *layers;
        const char *error;
    };
    // Lookup is case-sensitive, so "Main" does not find "main". A repeated name is refused at the
    // second layer, since a reference to it would be ambiguous.
    const Case cases[] = {
        {R"([{"name": "main", "swipeLeft": "nowhere"}])", R"(layers[0].swipeLeft: unknown layer "nowhere")"},
        {R"([{"objects": [{"linkLayer": "Main"}]}, {"name": "main"}])", R"(layers[0].objects[0].linkLayer: unknown layer "Main")"},
        {R"([{"name": "a"}, {"name": "a"}])", R"(layers[1].name: layer 0 already has the name "a")"},
        {R"([{"name": "0x1"}])", R"(layers[0].name: a layer name is a text that does not begin with "0x")"},
        {R"([{"name": 5}])", "layers[0].name: a layer name is a text"},
    };
    for (const Case &c : cases) {
        const std::string message = errorOf(project(QByteArray(", \"layers\": ") + c.layers));
        EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
    EXPECT_NE(errorOf(R"({"settings": {"panelWidth": 1, "panelHeight": 1, "startScreen": "start"}})").find(
                  R"(settings.startScreen: unknown layer "start")"),
              std::string::npos);
}

// Texts are pooled: strings.dat is a run of zero-ended strings, and an object holds the byte
// offset of its text at 124. A format text lands in the same pool and the same field.
TEST_F(ProjectCompilerTest, TextsAreStoredOnceInWindows1252)
{
    ASSERT_TRUE(compile(project(R"(, "layers": [{"objects": [
        {"type": 7, "text": "Grüße – 25 °C €"},
        {"type": 9, "format": "%u.%u"},
        {"type": 7, "text": "Grüße – 25 °C €"},
        {"type": 7, "text": "Zeile 1\r\nZeile 2"},
        {"type": 7, "text": ""}
    ]}])")))
        << built.error.toStdString();
    // The literal is split after \xDF and \xB0 because a hex escape would otherwise swallow the
    // following "e" or "C" as another digit. The explicit length keeps the embedded zeros. The
    // strings take 16, 6, 17 and 1 bytes with their zeros, 40 in all, which gives the offsets 0,
    // 16, 22 and 39 below.
    const QByteArray expected("Gr\xFC\xDF" "e \x96 25 \xB0" "C \x80\0%u.%u\0Zeile 1\r\nZeile 2\0\0", 40);
    EXPECT_EQ(strings().toHex(), expected.toHex());
    EXPECT_EQ(u32(object(0), 124), 0u);
    EXPECT_EQ(u32(object(1), 124), 16u);
    EXPECT_EQ(u32(object(2), 124), 0u);   // the same text is stored once
    EXPECT_EQ(u32(object(3), 124), 22u);
    // The empty text gets a zero byte of its own at 39; it does not point at the closing zero of
    // an earlier string.
    EXPECT_EQ(u32(object(4), 124), 39u);

    struct Case {
        const char *text;
        const char *error;
    };
    // The doubled backslashes leave JSON escapes for the parser to decode. A surrogate pair must
    // be reported as the one character it encodes: D83D DE00 is U+1F600. Windows-1252 has the euro
    // sign and the en dash of the text above, but no code for these characters.
    const Case cases[] = {
        {"中", "text: the character U+4E2D has no code in the panel's character set (Windows-1252)"},
        {"smile \\ud83d\\ude00", "U+1F600 has no code"},
        {"\\u0081", "U+0081 has no code"},   // a code Windows-1252 leaves unassigned
        {"a\\u0000b", "U+0000 has no code"},   // would end the string early
    };
    for (const Case &c : cases) {
        const std::string message =
            errorOf(project(QByteArray(", \"layers\": [{\"objects\": [{\"type\": 7, \"text\": \"") + c.text + "\"}]}]"));
        EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
    EXPECT_NE(errorOf(project(R"(, "layers": [{"objects": [{"text": 5}]}])")).find("text: expects a text"),
              std::string::npos);
}

// Scale bytes 38 and 39 default to 1 for types 7, 9 and 20, while type 3 keeps 0. Each byte
// defaults on its own: with scaleX 3 given, scaleY still becomes 1, so the pair reads 0301.
TEST_F(ProjectCompilerTest, TextTypesDefaultToScaleOne)
{
    ASSERT_TRUE(compile(project(R"(, "layers": [{"objects": [
        {"type": 7}, {"type": 9, "scaleX": 3}, {"type": 20}, {"type": 3}, {"type": 7, "@38": [0, 0]}
    ]}])")))
        << built.error.toStdString();
    EXPECT_EQ(object(0).mid(38, 2).toHex(), QByteArray("0101"));
    EXPECT_EQ(object(1).mid(38, 2).toHex(), QByteArray("0301"));
    EXPECT_EQ(object(2).mid(38, 2).toHex(), QByteArray("0101"));
    EXPECT_EQ(object(3).mid(38, 2).toHex(), QByteArray("0000"));
    EXPECT_EQ(object(4).mid(38, 2).toHex(), QByteArray("0000"));   // raw bytes win
}

// Raw keys are applied over named and default values, so the result does not depend on which
// stands first in the JSON. A number writes four bytes and an array one byte per element; byte 127
// can therefore be set only through an array.
TEST_F(ProjectCompilerTest, RawBytesOverrideNamedFields)
{
    ASSERT_TRUE(compile(project(R"(, "layers": [{"objectCount": 5, "@48": "0x00020001", "objects": [
        {"type": 3, "colour": 1, "@20": 2, "@0x30": [1, 2, 3], "@127": [255]}
    ]}])")))
        << built.error.toStdString();
    // "colour" put 1 at offset 20, and the raw key for the same offset replaced it with 2. Unlike
    // two named keys for the same bytes, this is not an error.
    EXPECT_EQ(u32(object(0), 20), 2u);
    EXPECT_EQ(object(0).mid(48, 3).toHex(), QByteArray("010203"));
    EXPECT_EQ(uint8_t(object(0)[127]), 255);
    EXPECT_EQ(u32(layer(0), 4), 5u);         // a named count overrides the computed one
    // The raw word 0x00020001 is stored lowest byte first and covers two 2-byte fields: 48 reads 1
    // and 50 reads 2.
    EXPECT_EQ(u16(layer(0), 48), 1u);        // the raw word overrides the swipe defaults
    EXPECT_EQ(u16(layer(0), 50), 2u);
}

// Fonts and pictures are referred to by member name in the JSON but by position in their section
// in the records. The preload list must keep that same order, or the stored indexes would select
// the wrong member.
TEST_F(ProjectCompilerTest, PreloadListFollowsTheSections)
{
    ASSERT_TRUE(compile(project(R"(,
        "fonts": [{"name": "big.qvf", "file": "font.bdf", "first": 65, "last": "0x5A"},
                  {"name": "tiny.qvf", "file": "tiny.qvf"}],
        "pictures": [{"name": "pic0007.qvp", "file": "logo.png"}, {"name": "pic0001.qvp", "file": "logo.png"}],
        "layers": [{"objects": [
          {"type": 7, "font": "tiny.qvf"},
          {"type": 6, "flags": 2, "picture": "pic0001.qvp"},
          {"type": 27, "picture": "pic0007.qvp"}
        ]}]
    )")))
        << built.error.toStdString();
    EXPECT_EQ(memberNames(), QStringList({"settings.dat", "preload.dat", "big.qvf", "tiny.qvf", "pic0007.qvp",
                                          "pic0001.qvp", "strings.dat", "objects.dat", "layers.dat"}));
    // Three 4-byte words come first: two fonts, two pictures and a 0. The zero-ended names follow,
    // fonts before pictures: 12 + 8 + 9 + 12 + 12 = 53 bytes. The explicit length is needed
    // because the data is full of zeros.
    const QByteArray preload("\x02\0\0\0\x02\0\0\0\0\0\0\0big.qvf\0tiny.qvf\0pic0007.qvp\0pic0001.qvp\0", 53);
    EXPECT_EQ(member("preload.dat").toHex(), preload.toHex());
    EXPECT_EQ(u16(object(0), 70), 1u);
    // The index is the place in the pictures section, not the number in the name: pic0001.qvp is
    // listed second and gets 1, while pic0007.qvp gets 0.
    EXPECT_EQ(u32(object(1), 120), 1u);
    // The object named flags 2 and a picture, and naming a picture sets bit 4 on top: 2 | 4 = 6.
    // The next object gives no flags and ends up with 4.
    EXPECT_EQ(u32(object(1), 24), 6u);   // flag 4 added to the named flags
    EXPECT_EQ(u32(object(2), 120), 0u);
    EXPECT_EQ(u32(object(2), 24), 4u);
    // The BDF font is converted with its code range; the .qvf file is copied.
    const QByteArray big = member("big.qvf");
    EXPECT_EQ(big.left(4), QByteArray("QVF\x89"));
    // Bytes 6 and 7 hold the first and last code. The last stays 90, from "0x5A", although the BDF
    // has a glyph for 65 only, so the requested range decides and not the glyphs found.
    EXPECT_EQ(uint8_t(big[6]), 65);
    EXPECT_EQ(uint8_t(big[7]), 90);
    QFile tiny(dir.filePath("tiny.qvf"));
    ASSERT_TRUE(tiny.open(QIODevice::ReadOnly));
    EXPECT_EQ(member("tiny.qvf"), tiny.readAll());
    QFile logo(dir.filePath("logo.png"));
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(member("pic0001.qvp"), logo.readAll());   // pictures are stored as they are
}

// Covers failures that depend on the referenced files or on member names. Names must be unique in
// the whole archive, including the fixed members such as layers.dat and the generated names of
// backgrounds and slides.
TEST_F(ProjectCompilerTest, BadFontsPicturesAndBackgrounds)
{
    struct Case {
        const char *sections;
        const char *error;
    };
    // The BDF range errors stay apart: 300 fails the 1-byte limit of "first" itself, while 90
    // above 65 is found during conversion and reported on the file. The long name has 32
    // characters, one more than allowed.
    const Case cases[] = {
        {R"("fonts": [{"name": "a.qvf", "file": "missing.bdf"}])", "fonts[0].file: cannot read missing.bdf"},
        {R"("fonts": [{"name": "a.qvf", "file": "junk.bin"}])", "fonts[0].file: junk.bin is neither a BDF font nor a panel font"},
        {R"("fonts": [{"name": "a.qvf", "file": "tiny.qvf", "first": 32}])", "fonts[0]: first and last apply to BDF fonts only"},
        {R"("fonts": [{"name": "a.qvf", "file": "font.bdf", "first": 300}])", "fonts[0].first: 300 does not fit a 1-byte field"},
        {R"("fonts": [{"name": "a.qvf", "file": "font.bdf", "first": 90, "last": 65}])", "fonts[0].file: the first code 90 is above the last code 65"},
        {R"("fonts": [{"name": "a.qvf", "file": "font.bdf"}, {"name": "a.qvf", "file": "font.bdf"}])", R"(fonts[1].name: the member name "a.qvf" is already used)"},
        {R"("fonts": [{"name": "layers.dat", "file": "font.bdf"}])", R"(fonts[0].name: the member name "layers.dat" is already used)"},
        {R"("fonts": [{"name": "dir/a.qvf", "file": "font.bdf"}])", "fonts[0].name: a member name is 1 to 31 Latin-1 characters"},
        {R"("fonts": [{"name": "a_name_of_thirty_two_characters.", "file": "font.bdf"}])", "fonts[0].name: a member name is 1 to 31"},
        {R"("fonts": [{"file": "font.bdf"}])", "fonts[0].name: a member name is"},
        {R"("pictures": [{"name": "p.qvp", "file": "junk.bin"}])", "pictures[0].file: junk.bin is not a picture"},
        {R"("pictures": [{"name": "p.qvp", "file": 3}])", "pictures[0].file: expects a file path"},
        {R"("layers": [{"objects": [{"font": "none.qvf"}]}])", R"(layers[0].objects[0].font: "none.qvf" is not the name of a font in the fonts section)"},
        {R"("layers": [{"objects": [{"picture": "none.qvp"}]}])", R"(layers[0].objects[0].picture: "none.qvp" is not the name of a picture)"},
        {R"("backgrounds": [{"file": "small.png"}])", "backgrounds[0].file: small.png is 48 x 80 pixels; a background has the panel's size, 480 x 800"},
        {R"("backgrounds": [{"file": "back.png", "name": "x"}])", "backgrounds[0].name: unknown field"},
        {R"("pictures": [{"name": "back01.tbg", "file": "logo.png"}], "backgrounds": [{"file": "back.png"}])", R"(backgrounds[0]: the member name "back01.tbg" is already used)"},
        {R"("slides": [{"file": "back.png"}, {"file": "small.png"}])", "slides[1].file: small.png is 48 x 80 pixels; a slide has the panel's size, 480 x 800"},
        {R"("slides": [{"file": "junk.bin"}])", "slides[0].file: junk.bin is not a picture"},
        {R"("slides": ["back.png"])", "slides[0]: a slide is a JSON object"},
        {R"("pictures": [{"name": "scr00.tsc", "file": "logo.png"}], "slides": [{"file": "back.png"}])", R"(slides[0]: the member name "scr00.tsc" is already used)"},
    };
    for (const Case &c : cases) {
        // The rows start without a comma, so it is added here to make them continue the project
        // after its settings.
        const std::string message = errorOf(project(QByteArray(", ") + c.sections));
        EXPECT_NE(message.find(c.error), std::string::npos) << c.sections << " gave: " << message;
    }
    // With a backgrounds section the count is derived from its length, so a count in the settings
    // is refused even if it might agree. Without the section, settings may give backgroundCount
    // themselves, as the settings test does.
    const std::string named = errorOf(R"({"settings": {"panelWidth": 480, "panelHeight": 800, "backgroundCount": 2},
                                         "backgrounds": [{"file": "back.png"}]})");
    EXPECT_NE(named.find("settings.backgroundCount: is set by the backgrounds section"), std::string::npos) << named;
}

// Background names are generated from 01 upwards in the order of the section. The same file listed
// twice gives two members, so positions and numbers stay in step.
TEST_F(ProjectCompilerTest, BackgroundsAreNumberedInOrder)
{
    ASSERT_TRUE(compile(project(R"(, "backgrounds": [{"file": "back.png"}, {"file": "back.png"}])")))
        << built.error.toStdString();
    EXPECT_EQ(memberNames(), QStringList({"settings.dat", "preload.dat", "back01.tbg", "back02.tbg", "strings.dat",
                                          "objects.dat", "layers.dat"}));
    // Offset 84 is backgroundCount, filled in from the two entries of the section.
    EXPECT_EQ(u32(member("settings.dat"), 84), 2u);
    // Backgrounds do not enter the preload list: without fonts and pictures just its three zero
    // words remain.
    EXPECT_EQ(member("preload.dat"), QByteArray(12, '\0'));
}

// Slides take two-digit names from 00, after the backgrounds; the screen
// saver names no more than 100.
TEST_F(ProjectCompilerTest, SlidesAreNumberedInOrder)
{
    // The slides stand before the backgrounds in the JSON, yet the member order below puts the
    // backgrounds first. The archive order is fixed by the compiler and does not follow the text.
    ASSERT_TRUE(compile(project(R"(, "slides": [{"file": "back.png"}, {"file": "back.png"}],
                                   "backgrounds": [{"file": "back.png"}])")))
        << built.error.toStdString();
    EXPECT_EQ(memberNames(), QStringList({"settings.dat", "preload.dat", "back01.tbg", "scr00.tsc", "scr01.tsc",
                                          "strings.dat", "objects.dat", "layers.dat"}));
    // Both came from back.png, so equal bytes show that slides and backgrounds are stored by the
    // same route.
    EXPECT_EQ(member("scr01.tsc"), member("back01.tbg"));

    QByteArray many = ", \"slides\": [";
    // Builds 101 entries, one above the limit, so numbers 00 to 99 would no longer be enough. The
    // comma goes before each entry but the first.
    for (int k = 0; k < 101; ++k)
        many += QByteArray(k ? "," : "") + R"({"file": "back.png"})";
    const std::string message = errorOf(project(many + "]"));
    EXPECT_NE(message.find("slides: has 101 slides; the player shows at most 100"), std::string::npos) << message;
}

// Takes the path a reader of the package takes: unpack the whole file, parse the archive, then
// read members by name. This shows that the packing and the directory agree, which the tests on
// `built` alone do not.
TEST_F(ProjectCompilerTest, PackageFileHoldsTheArchive)
{
    ASSERT_TRUE(compile(project(R"(, "layers": [{"objects": [{"type": 7, "text": "Hi"}]}])")))
        << built.error.toStdString();
    QString packageError;
    const QByteArray package = packageFile(built.project, &packageError);
    ASSERT_FALSE(package.isNull()) << packageError.toStdString();
    ProjectArchive archive;
    // There are two layers of packing. The outer one covers the whole archive and is undone here;
    // strings.dat and objects.dat are packed once more inside it and need readPackedMember().
    ASSERT_EQ(archive.parse(BlockCodec::unpackBlock(package)), PackageStatus::Loaded);
    EXPECT_EQ(archive.memberNames, memberNames());
    // Three bytes because the closing zero of the string is stored too.
    EXPECT_EQ(archive.readPackedMember(QStringLiteral("strings.dat")), QByteArray("Hi", 3));
    EXPECT_EQ(archive.readPackedMember(QStringLiteral("objects.dat")).size(), 128);
    EXPECT_EQ(archive.readMember(QStringLiteral("layers.dat")).size(), 128);   // layers.dat is plain
    EXPECT_EQ(archive.findMember(QStringLiteral("settings.dat")).size, 5120u);
}

// Script headers of 192 bytes and commands of 32 bytes go to separate tables. All scripts share
// the command table, and a header selects its part by first index and count, in the same way a
// layer selects its objects.
TEST_F(ProjectCompilerTest, ScriptsCompileToHeadersAndCommands)
{
    ASSERT_TRUE(compile(project(R"(, "layers": [{"name": "start"}, {"name": "home"}], "scripts": [
        {"name": "minute counter", "triggerKind": "periodic", "runPeriod": 60, "layer": "home",
         "trigger": {"valueAddress": 100, "valueType": 5, "operator": 3, "compareValue": 20, "flags": "0x10000"},
         "commands": [
           {"op": "add", "a": {"register": 1}, "b": {"constant": 5}},
           {"op": "move", "a": {"address": 200, "type": 6}, "b": {"register": 1}},
           {"op": "branch", "b": {"register": 2}, "jumpDistance": 2, "elseDistance": -1},
           {"op": "sound", "immediateA": "0x46490001"},
           {"opcode": 8}]},
        {"triggerKind": 3, "scriptOptions": 1, "commands": [
           {"op": "div", "signed": true, "float": true, "a": {"register": 3}, "b": {"indirect": 300, "type": 4}},
           {"op": "move", "a": {"text": 400}, "b": {"address": 10, "type": 1, "bit": 9}, "textLength": 16}]}
    ])")))
        << built.error.toStdString();
    const QByteArray headers = BlockCodec::unpackBlock(member("script.dat"));
    const QByteArray commands = BlockCodec::unpackBlock(member("scriptcmd.dat"));
    ASSERT_EQ(headers.size(), 2 * 192);
    ASSERT_EQ(commands.size(), 7 * 32);
    const ConstScriptRecord first(reinterpret_cast<const uint8_t *>(headers.constData()));
    // Records follow each other without a gap, so the second header starts 192 bytes in. The size
    // assertions above guard the pointer arithmetic here and in the command loop.
    const ConstScriptRecord second(reinterpret_cast<const uint8_t *>(headers.constData()) + 192);
    EXPECT_EQ(headers.left(15), QByteArray("minute counter\0", 15));
    EXPECT_EQ(first.triggerKind(), TriggerKind::periodic);
    EXPECT_EQ(first.runPeriod(), 60);
    // The name "home" becomes index 1. Naming a layer also sets the layerBound option, checked
    // next, although the JSON gives no scriptOptions.
    EXPECT_EQ(first.scriptLayer(), 1);
    EXPECT_EQ(first.scriptOptions(), ScriptOption::layerBound);
    EXPECT_EQ(first.trigger().type(), ObjectType::condition);   // by default
    EXPECT_EQ(first.trigger().valueAddress(), 100u);
    EXPECT_EQ(first.trigger().valueType(), 5);
    EXPECT_EQ(first.trigger().conditionOperator(), 3);
    EXPECT_EQ(first.trigger().compareValue(), 20u);
    EXPECT_EQ(first.trigger().flags(), 0x10000u);
    EXPECT_EQ(first.firstCommand(), 0u);
    EXPECT_EQ(first.commandCount(), 5u);
    EXPECT_EQ(second.triggerKind(), TriggerKind::once);
    EXPECT_EQ(second.scriptOptions(), 1);
    // The first script used commands 0 to 4, so the second starts at 5 and its two commands end
    // the table of 7.
    EXPECT_EQ(second.firstCommand(), 5u);
    EXPECT_EQ(second.commandCount(), 2u);
    EXPECT_EQ(second.trigger().type(), 0);   // no trigger given

    // The columns follow the order of the initialisers below: opcode and flags, the immediates,
    // the addresses, the kinds, then bitB and textLength.
    struct Expected {
        uint16_t opcode, flags;
        uint32_t immediateA, immediateB;
        uint16_t addressA, addressB, addressC, kindA, kindB, kindC;
        uint8_t bitB, textLength;
    };
    // An operand is split over an address and a kind. A register gives its number and kind 0x4000;
    // a constant goes to the immediate with kind 0x2000; an address uses its type code as kind; an
    // indirect one adds 0x8000, so type 4 becomes 0x8004; a text has kind 13. A branch keeps its
    // distances in operand C: 2 in addressC and -1 as 0xFFFF in kindC. Signed and float together
    // give the flags 0xC0.
    const Expected expected[] = {
        {32, 0, 0, 5, 1, 0, 0, 0x4000, 0x2000, 0, 0, 0},
        {6, 0, 0, 0, 200, 1, 0, 6, 0x4000, 0, 0, 0},
        {44, 0, 0, 0, 0, 2, 2, 0, 0x4000, 0xFFFF, 0, 0},
        {82, 0, 0x46490001, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {35, 0xC0, 0, 0, 3, 300, 0, 0x4000, 0x8004, 0, 0, 0},
        {6, 0, 0, 0, 400, 10, 0, 13, 1, 0, 9, 16},
    };
    // Runs over both scripts' commands, 5 + 2. The trace adds k to a failure, since the checks
    // inside look the same for every row.
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const ConstScriptCommand c(reinterpret_cast<const uint8_t *>(commands.constData()) + 32 * k);
        const Expected &e = expected[k];
        EXPECT_EQ(c.opcode(), e.opcode);
        EXPECT_EQ(c.commandFlags(), e.flags);
        EXPECT_EQ(c.immediateA(), e.immediateA);
        EXPECT_EQ(c.immediateB(), e.immediateB);
        EXPECT_EQ(c.addressA(), e.addressA);
        EXPECT_EQ(c.addressB(), e.addressB);
        EXPECT_EQ(c.addressC(), e.addressC);
        EXPECT_EQ(c.kindA(), e.kindA);
        EXPECT_EQ(c.kindB(), e.kindB);
        EXPECT_EQ(c.kindC(), e.kindC);
        EXPECT_EQ(c.bitB(), e.bitB);
        EXPECT_EQ(c.textLength(), e.textLength);
    }
}

// Script errors follow the path rule of the other sections, down to a member of an operand such as
// commands[0].a.register.
TEST_F(ProjectCompilerTest, BadScriptsNameTheirPath)
{
    struct Case {
        const char *scripts;
        const char *error;
    };
    // Shared bytes explain several rows: "jumpDistance" is stored in the fields of operand "c",
    // and "signed" is a bit of "commandFlags", so giving both is refused. A type code must stay
    // below 0x8000 because that bit marks an indirect operand. The rejected script name has 32
    // bytes, one above the limit.
    const Case cases[] = {
        {R"([{"triggerKind": "hourly"}])", R"(project.json: scripts[0].triggerKind: "hourly" is not a trigger kind)"},
        {R"([{"name": "0123456789012345678901234567890x"}])", "project.json: scripts[0].name: has 32 bytes; a script name has at most 31"},
        {R"([{"name": "a", "scriptName": "b"}])", R"(project.json: scripts[0].name: sets the same bytes as "scriptName")"},
        {R"([{"layer": "nowhere"}])", R"(project.json: scripts[0].layer: unknown layer "nowhere")"},
        {R"([{"trigger": {"valueAdress": 1}}])", "project.json: scripts[0].trigger.valueAdress: unknown field"},
        {R"([{"period": 5}])", "project.json: scripts[0].period: unknown field"},
        {R"([{"commands": {}}])", "project.json: scripts[0].commands: expects an array of commands"},
        {R"([{}, {"commands": [{"op": "end"}, {"op": "halt"}]}])", R"(project.json: scripts[1].commands[1].op: "halt" is not an opcode name)"},
        {R"([{"commands": [{"op": "end", "opcode": 8}]}])", R"(project.json: scripts[0].commands[0].op: sets the same bytes as "opcode")"},
        {R"([{"commands": [{"op": "add", "a": {"register": 70000}}]}])", "project.json: scripts[0].commands[0].a.register: 70000 does not fit a 2-byte field"},
        {R"([{"commands": [{"op": "add", "a": {"register": 1, "constant": 2}}]}])", "project.json: scripts[0].commands[0].a: an operand has one of"},
        {R"([{"commands": [{"op": "add", "a": {"register": 1, "bit": 2}}]}])", "project.json: scripts[0].commands[0].a.bit: unknown field"},
        {R"([{"commands": [{"op": "move", "a": {"address": 1}}]}])", "project.json: scripts[0].commands[0].a.type: expects a number"},
        {R"([{"commands": [{"op": "move", "a": {"indirect": 1, "type": "0x8001"}}]}])", "project.json: scripts[0].commands[0].a.type: a type code is below 0x8000"},
        {R"([{"commands": [{"op": "jump", "c": {"register": 1}, "jumpDistance": 2}]}])", "project.json: scripts[0].commands[0].c: sets the same bytes as \"jumpDistance\""},
        {R"([{"commands": [{"op": "add", "commandFlags": 64, "signed": true}]}])", "project.json: scripts[0].commands[0].signed: sets the same bytes as \"commandFlags\""},
        {R"([{"commands": [{"op": "add", "float": 1}]}])", "project.json: scripts[0].commands[0].float: expects true or false"},
        {R"([{"commands": [{"op": "add", "d": {"register": 1}}]}])", "project.json: scripts[0].commands[0].d: unknown field"},
        {R"({})", "project.json: scripts: expects an array"},
    };
    for (const Case &c : cases) {
        // The project has a layer "home", so the "nowhere" row fails on the lookup of that name
        // and not because the project has no layers.
        const std::string message = errorOf(project(QByteArray(R"(, "layers": [{"name": "home"}], "scripts": )") + c.scripts));
        EXPECT_EQ(message.substr(0, strlen(c.error)), c.error) << c.scripts;
    }
}

// The scripts example of docs/project-json.md compiles as the page says.
TEST_F(ProjectCompilerTest, DocumentedScriptsExampleCompiles)
{
    // VELA_DOCS_DIR is a string literal macro that the build must define; it joins with the file
    // name at compile time.
    QFile page(QStringLiteral(VELA_DOCS_DIR "/project-json.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // Takes the first JSON block after the "## Scripts" heading; 8 is the length of the opening
    // fence with its line break. Renaming the heading or putting another JSON block before the
    // example changes what is compiled here.
    const int start = text.indexOf("```json\n", text.indexOf("## Scripts")) + 8;
    const QByteArray json = text.mid(start, text.indexOf("```", start) - start);
    // The block is compiled without project() around it, so the example on the page must be a
    // complete project with its own settings.
    ASSERT_TRUE(compile(json)) << built.error.toStdString();
    // The page's example has one script with five commands; changing their number there means
    // changing it here.
    EXPECT_EQ(BlockCodec::unpackBlock(member("script.dat")).size(), 192);
    EXPECT_EQ(BlockCodec::unpackBlock(member("scriptcmd.dat")).size(), 5 * 32);
}

// The example of docs/project-json.md compiles as the page says.
TEST_F(ProjectCompilerTest, DocumentedExampleCompiles)
{
    QFile page(QStringLiteral(VELA_DOCS_DIR "/project-json.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // No heading is searched for, so the main example has to remain the first JSON block of the
    // page.
    const int start = text.indexOf("```json\n") + 8;
    const QByteArray json = text.mid(start, text.indexOf("```", start) - start);
    // The example refers to files in subdirectories, which must exist before writeFile() and the
    // copy below can create files in them.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fonts")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pictures")));
    writeFile("fonts/panel16.bdf", tinyBdf);
    // The files have to bear the names used on the page; their content only needs to be valid, so
    // the tiny font stands in for a real one.
    writeFile("pictures/logo.png", pngMember(128, 64));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sounds")));
    // The sound is a test recording copied under the name the example uses. QFile::copy() does not
    // overwrite, which is no obstacle in a fresh directory.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELA_TEST_SOUNDS "/stereo44k.ogg"), dir.filePath(QStringLiteral("sounds/chime.ogg"))));
    ASSERT_TRUE(compile(json)) << built.error.toStdString();
    // Sounds come after the pictures and before strings.dat in the member order.
    EXPECT_EQ(memberNames(), QStringList({"settings.dat", "preload.dat", "font16.qvf", "pic0000.qvp", "snd0000.qvs",
                                          "strings.dat", "objects.dat", "layers.dat"}));
    EXPECT_EQ(strings().indexOf(QByteArray("Living room \x96 21 \xB0" "C")), 0);
    // The first text takes 19 bytes in Windows-1252, where the dash and the degree sign are one
    // byte each. With its zero that makes 20, the offset of the format text.
    EXPECT_EQ(strings().indexOf(QByteArray("%i.%i \xB0" "C")), 20);
    EXPECT_EQ(objects().size(), 4 * 128);
    // The second layer starts at object 3, so the first layer of the example owns three of the
    // four objects.
    EXPECT_EQ(u32(layer(1), 0), 3u);
    EXPECT_EQ(u32(member("settings.dat"), 12), 6u);
}

} // namespace
} // namespace vela
