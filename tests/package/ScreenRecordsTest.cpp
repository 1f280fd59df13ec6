/*
 * Checks the views that read and write fields of 128-byte layer and object records, and the tables
 * that keep access to arrays of such records within bounds. The record tests lay a view over known
 * bytes and compare its getters with little-endian values worked out here, or run a setter on
 * zeroed bytes and look at each byte afterwards. The table tests build layer, object and string
 * arrays, pass their addresses to ScreenTables and ask for indices and offsets inside, at and past
 * the end. Writes through the tables have to land in those same arrays.
 */
#include "package/ScreenRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vela {
namespace {

// A record whose byte k holds k, so that a field of `size` bytes at `offset`
// reads as the little-endian number made of offset, offset + 1, ...
std::vector<uint8_t> countingRecord()
{
    // At 128 bytes the values run from 0 to 127, so each byte names its own offset. None has its
    // top bit set, so signed getters give positive numbers here and the casts to uint32_t add no
    // sign bits.
    std::vector<uint8_t> bytes(128);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = uint8_t(k);
    return bytes;
}

// Works out what a correct getter returns from countingRecord. For offset 44 and size 2 it is 0x2C
// | 0x2D << 8 = 0x2D2C; a getter one byte too far on would give 0x2E2D, and one that reads a
// single byte 0x2C.
uint32_t countingValue(size_t offset, size_t size)
{
    uint32_t value = 0;
    for (size_t k = 0; k < size; ++k)
        value |= uint32_t(offset + k) << (8 * k);
    return value;
}

// One row per getter. The function widens each result to uint32_t, so getters with different
// return types fit in one table.
struct FieldCase {
    const char *name;
    size_t offset;
    // Bytes the getter reads, from 1 to 4; a larger size would shift past the 32 bits of
    // countingValue.
    size_t size;
    std::function<uint32_t(const uint8_t *)> read;
};

// Pins the layer layout to literal offsets and not to the LayerOffset constants, so a constant
// changed by mistake fails here instead of moving the expectation along with it.
TEST(ScreenRecords, LayerFieldsSitAtTheirOffsets)
{
    using L = ConstLayerRecord;
    const std::vector<FieldCase> cases = {
        {"firstObject", 0, 4, [](const uint8_t *b) { return L(b).firstObject(); }},
        {"objectCount", 4, 4, [](const uint8_t *b) { return L(b).objectCount(); }},
        {"clearColour", 8, 4, [](const uint8_t *b) { return L(b).clearColour(); }},
        {"layerFlags", 12, 4, [](const uint8_t *b) { return L(b).layerFlags(); }},
        {"originX", 16, 4, [](const uint8_t *b) { return uint32_t(L(b).originX()); }},
        {"originY", 20, 4, [](const uint8_t *b) { return uint32_t(L(b).originY()); }},
        {"popupWidth", 24, 4, [](const uint8_t *b) { return L(b).popupWidth(); }},
        {"popupHeight", 28, 4, [](const uint8_t *b) { return L(b).popupHeight(); }},
        {"sourceAddress", 32, 4, [](const uint8_t *b) { return L(b).sourceAddress(); }},
        {"dialogAddress", 36, 4, [](const uint8_t *b) { return L(b).dialogAddress(); }},
        {"dialogValueType", 40, 1, [](const uint8_t *b) { return uint32_t(L(b).dialogValueType()); }},
        {"accessLevel", 41, 1, [](const uint8_t *b) { return uint32_t(L(b).accessLevel()); }},
        {"dialogBit", 42, 1, [](const uint8_t *b) { return uint32_t(L(b).dialogBit()); }},
        {"returnLayer", 44, 2, [](const uint8_t *b) { return uint32_t(L(b).returnLayer()); }},
        {"grantedLayer", 46, 2, [](const uint8_t *b) { return uint32_t(L(b).grantedLayer()); }},
        {"swipeRight", 48, 2, [](const uint8_t *b) { return uint32_t(L(b).swipeRight()); }},
        {"swipeLeft", 50, 2, [](const uint8_t *b) { return uint32_t(L(b).swipeLeft()); }},
        {"swipeDown", 52, 2, [](const uint8_t *b) { return uint32_t(L(b).swipeDown()); }},
        {"swipeUp", 54, 2, [](const uint8_t *b) { return uint32_t(L(b).swipeUp()); }},
        {"dialogFlags", 56, 4, [](const uint8_t *b) { return L(b).dialogFlags(); }},
        {"dialogSource", 60, 4, [](const uint8_t *b) { return L(b).dialogSource(); }},
        {"dialogIndex", 64, 4, [](const uint8_t *b) { return L(b).dialogIndex(); }},
        {"dialogParam", 68, 4, [](const uint8_t *b) { return L(b).dialogParam(); }},
        {"dialogOptions", 72, 4, [](const uint8_t *b) { return L(b).dialogOptions(); }},
        {"dialogMin", 76, 4, [](const uint8_t *b) { return L(b).dialogMin(); }},
        {"dialogMax", 80, 4, [](const uint8_t *b) { return L(b).dialogMax(); }},
        {"dialogLength", 84, 4, [](const uint8_t *b) { return L(b).dialogLength(); }},
    };
    const std::vector<uint8_t> bytes = countingRecord();
    // EXPECT lets the remaining rows run after a failure, and the field name tells which getter is
    // off.
    for (const FieldCase &c : cases)
        EXPECT_EQ(c.read(bytes.data()), countingValue(c.offset, c.size)) << c.name;
}

// Some fields overlap on purpose in this table, as different getters read the same bytes. auxWord
// at 28 reads 0x1F1E1D1C and actionCountMask at 30 its upper half, 0x1F1E; byte 68 answers to
// lineGap, trendSlot and conditionOperator. The saveRect entries sit at 112 + 2 * index, so
// compareValue covers entries 0 and 1, and threshold entries 2 and 3. A write through one name
// therefore changes what the others read.
TEST(ScreenRecords, ObjectFieldsSitAtTheirOffsets)
{
    using R = ConstObjectRecord;
    const std::vector<FieldCase> cases = {
        {"type", 0, 1, [](const uint8_t *b) { return uint32_t(R(b).type()); }},
        {"style", 1, 1, [](const uint8_t *b) { return uint32_t(R(b).style()); }},
        {"x1", 4, 4, [](const uint8_t *b) { return uint32_t(R(b).x1()); }},
        {"y1", 8, 4, [](const uint8_t *b) { return uint32_t(R(b).y1()); }},
        {"x2", 12, 4, [](const uint8_t *b) { return uint32_t(R(b).x2()); }},
        {"y2", 16, 4, [](const uint8_t *b) { return uint32_t(R(b).y2()); }},
        {"colour", 20, 4, [](const uint8_t *b) { return R(b).colour(); }},
        {"flags", 24, 4, [](const uint8_t *b) { return R(b).flags(); }},
        {"auxWord", 28, 4, [](const uint8_t *b) { return R(b).auxWord(); }},
        {"actionCountMask", 30, 2, [](const uint8_t *b) { return uint32_t(R(b).actionCountMask()); }},
        {"textOrientation", 32, 2, [](const uint8_t *b) { return uint32_t(R(b).textOrientation()); }},
        {"barDirection", 32, 1, [](const uint8_t *b) { return uint32_t(R(b).barDirection()); }},
        {"textAlign", 34, 1, [](const uint8_t *b) { return uint32_t(R(b).textAlign()); }},
        {"accessByte", 35, 1, [](const uint8_t *b) { return uint32_t(R(b).accessByte()); }},
        {"condition", 36, 2, [](const uint8_t *b) { return uint32_t(R(b).condition()); }},
        {"scaleX", 38, 1, [](const uint8_t *b) { return uint32_t(R(b).scaleX()); }},
        {"scaleY", 39, 1, [](const uint8_t *b) { return uint32_t(R(b).scaleY()); }},
        {"valueAddress", 40, 4, [](const uint8_t *b) { return R(b).valueAddress(); }},
        {"valueAddress2", 44, 4, [](const uint8_t *b) { return R(b).valueAddress2(); }},
        {"bitNumber", 58, 1, [](const uint8_t *b) { return uint32_t(R(b).bitNumber()); }},
        {"bitNumber2", 59, 1, [](const uint8_t *b) { return uint32_t(R(b).bitNumber2()); }},
        {"valueType", 64, 1, [](const uint8_t *b) { return uint32_t(R(b).valueType()); }},
        {"valueType2", 65, 1, [](const uint8_t *b) { return uint32_t(R(b).valueType2()); }},
        {"count", 66, 1, [](const uint8_t *b) { return uint32_t(R(b).count()); }},
        {"curveCount", 67, 1, [](const uint8_t *b) { return uint32_t(R(b).curveCount()); }},
        {"lineGap", 68, 1, [](const uint8_t *b) { return uint32_t(R(b).lineGap()); }},
        {"trendSlot", 68, 1, [](const uint8_t *b) { return uint32_t(R(b).trendSlot()); }},
        {"operator", 68, 1, [](const uint8_t *b) { return uint32_t(R(b).conditionOperator()); }},
        {"conditionState", 69, 1, [](const uint8_t *b) { return uint32_t(R(b).conditionState()); }},
        {"fontSlot", 70, 2, [](const uint8_t *b) { return uint32_t(R(b).fontSlot()); }},
        {"radius", 70, 2, [](const uint8_t *b) { return uint32_t(R(b).radius()); }},
        {"linkLayer", 72, 2, [](const uint8_t *b) { return uint32_t(R(b).linkLayer()); }},
        {"systemTextId", 72, 2, [](const uint8_t *b) { return uint32_t(R(b).systemTextId()); }},
        {"pressId", 74, 2, [](const uint8_t *b) { return uint32_t(R(b).pressId()); }},
        {"releaseId", 76, 2, [](const uint8_t *b) { return uint32_t(R(b).releaseId()); }},
        {"scale", 80, 4, [](const uint8_t *b) { return R(b).scale(); }},
        {"decimals", 84, 4, [](const uint8_t *b) { return R(b).decimals(); }},
        {"offset", 88, 4, [](const uint8_t *b) { return R(b).offset(); }},
        {"minValue", 92, 4, [](const uint8_t *b) { return R(b).minValue(); }},
        {"maxValue", 96, 4, [](const uint8_t *b) { return R(b).maxValue(); }},
        {"backColour", 100, 4, [](const uint8_t *b) { return R(b).backColour(); }},
        {"colour2", 104, 4, [](const uint8_t *b) { return R(b).colour2(); }},
        {"datapointLink", 108, 4, [](const uint8_t *b) { return R(b).datapointLink(); }},
        {"saveRect x1", 112, 2, [](const uint8_t *b) { return uint32_t(R(b).saveRect(0)); }},
        {"saveRect y2", 118, 2, [](const uint8_t *b) { return uint32_t(R(b).saveRect(3)); }},
        {"compareValue", 112, 4, [](const uint8_t *b) { return R(b).compareValue(); }},
        {"threshold", 116, 4, [](const uint8_t *b) { return R(b).threshold(); }},
        {"lockBit", 116, 2, [](const uint8_t *b) { return uint32_t(R(b).lockBit()); }},
        {"pictureRef", 120, 4, [](const uint8_t *b) { return R(b).pictureRef(); }},
        {"textOffset", 124, 4, [](const uint8_t *b) { return R(b).textOffset(); }},
    };
    const std::vector<uint8_t> bytes = countingRecord();
    for (const FieldCase &c : cases)
        EXPECT_EQ(c.read(bytes.data()), countingValue(c.offset, c.size)) << c.name;
}

// Covers what the counting pattern can't, as its bytes never set a sign bit. All ones is -1 at any
// signed width, whereas a 16-bit field widened without its sign would read 65535.
TEST(ScreenRecords, SignedFieldsReadNegative)
{
    std::vector<uint8_t> bytes(128, 0xFF);   // every field all ones
    const ConstObjectRecord object(bytes.data());
    EXPECT_EQ(object.x1(), -1);
    EXPECT_EQ(object.y2(), -1);
    EXPECT_EQ(object.textOrientation(), -1);
    EXPECT_EQ(object.saveRect(2), -1);
    EXPECT_EQ(object.textOffset(), 0xFFFFFFFFu);   // -1 = the built-in click, read unsigned
    const ConstLayerRecord layer(bytes.data());
    EXPECT_EQ(layer.originX(), -1);
    // Two bytes of 0xFF in a swipe field have to compare equal to noLayer.
    EXPECT_EQ(layer.swipeUp(), noLayer);
}

// Runs each setter on a zeroed record and checks all 128 bytes, so a write that is too wide,
// misplaced or in the wrong byte order shows up.
TEST(ScreenRecords, SettersWriteOnlyTheirBytes)
{
    struct SetterCase {
        const char *name;
        size_t offset;
        size_t size;
        std::function<void(uint8_t *)> write;   // writes 0xA1B2C3D4 truncated to the field
    };
    // Four different bytes, none of them zero: swapped bytes are noticed, and a byte that was not
    // written can't pass for a written one. A 16-bit setter gets 0xC3D4, an 8-bit one 0xD4.
    const uint32_t v = 0xA1B2C3D4;
    const std::vector<SetterCase> cases = {
        {"returnLayer", 44, 2, [v](uint8_t *b) { LayerRecord(b).setReturnLayer(uint16_t(v)); }},
        {"grantedLayer", 46, 2, [v](uint8_t *b) { LayerRecord(b).setGrantedLayer(uint16_t(v)); }},
        {"originY", 20, 4, [v](uint8_t *b) { LayerRecord(b).setOriginY(int32_t(v)); }},
        {"dialogFlags", 56, 4, [v](uint8_t *b) { LayerRecord(b).setDialogFlags(v); }},
        {"accessLevel", 41, 1, [v](uint8_t *b) { LayerRecord(b).setAccessLevel(uint8_t(v)); }},
        {"dialogLength", 84, 4, [v](uint8_t *b) { LayerRecord(b).setDialogLength(v); }},
        {"object flags", 24, 4, [v](uint8_t *b) { ObjectRecord(b).setFlags(v); }},
        {"linkLayer", 72, 2, [v](uint8_t *b) { ObjectRecord(b).setLinkLayer(uint16_t(v)); }},
        {"releaseId", 76, 2, [v](uint8_t *b) { ObjectRecord(b).setReleaseId(uint16_t(v)); }},
        {"conditionState", 69, 1, [v](uint8_t *b) { ObjectRecord(b).setConditionState(uint8_t(v)); }},
        {"saveRect x2", 116, 2, [v](uint8_t *b) { ObjectRecord(b).setSaveRect(2, int16_t(v)); }},
        {"textOffset", 124, 4, [v](uint8_t *b) { ObjectRecord(b).setTextOffset(v); }},
    };
    for (const SetterCase &c : cases) {
        // New zeroed bytes for each case, or the traces of an earlier setter would count as stray
        // writes.
        std::vector<uint8_t> bytes(128, 0);
        c.write(bytes.data());
        for (size_t k = 0; k < bytes.size(); ++k) {
            const bool inside = k >= c.offset && k < c.offset + c.size;
            // For returnLayer at 44, byte 44 must be 0xD4, byte 45 0xC3 and the other 126 zero.
            // The shift is only evaluated inside the field; before it, k - c.offset would wrap to
            // a huge shift count.
            const uint8_t expected = inside ? uint8_t(v >> (8 * (k - c.offset))) : 0;
            EXPECT_EQ(bytes[k], expected) << c.name << " byte " << k;
        }
    }
}

// The last layer is the number of whole 128-byte records minus one, and 0 when that result is
// above 4096. For 1280 + 127 bytes there are ten whole records, so 9.
TEST(ScreenRecords, LastLayerFollowsTheRecordCount)
{
    struct Case {
        // Size of the layer table in bytes, not in records.
        size_t size;
        uint32_t lastLayer;
    };
    const Case cases[] = {
        {0, 0},                   // no layers.dat: records - 1 wraps, so 0
        {127, 0},                 // a partial record is not a record
        {128, 0},
        {1280, 9},                // layer 8 is the PIN pop-up, layer 9 the standby layer
        {1280 + 127, 9},
        {4097 * 128, 4096},       // the largest table that keeps its last index
        {4098 * 128, 0},          // one more falls back to 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(lastLayerFor(c.size), c.lastLayer) << c.size;
}

// Object records whose type byte is their index, for telling them apart.
QByteArray objectArray(int count)
{
    // The type is byte 0 of a record, so writing at k * 128 sets it. One byte holds it, so indices
    // stay distinct only up to 255 records; the tests here use five at most.
    QByteArray objects(count * 128, '\0');
    for (int k = 0; k < count; ++k)
        objects[k * 128] = char(k);
    return objects;
}

// Makes one layer record for each pair of first object and stored object count. Nothing is checked
// against the object array, so tests can describe runs that reach past its end.
QByteArray layerArray(const std::vector<std::pair<uint32_t, uint32_t>> &runs)
{
    QByteArray layers(int(runs.size()) * 128, '\0');
    for (size_t k = 0; k < runs.size(); ++k) {
        // The width written follows from the argument's type, so the pairs have to stay uint32_t
        // to fill exactly the four bytes of each field.
        qToLittleEndian(runs[k].first, layers.data() + k * 128 + LayerOffset::firstObject);
        qToLittleEndian(runs[k].second, layers.data() + k * 128 + LayerOffset::objectCount);
    }
    return layers;
}

// A layer index is valid only below the number of whole records: 1380 bytes hold ten, and the 100
// bytes left over are not reachable as layer 10.
TEST(ScreenTables, LayersOnlyInsideTheTable)
{
    QByteArray objects;
    QByteArray layers(1280 + 100, '\0');   // ten records and a partial one
    const QByteArray strings;
    const ScreenTables tables(&objects, &layers, &strings);
    EXPECT_EQ(tables.layerCount(), 10u);
    EXPECT_TRUE(tables.layer(9).has_value());
    EXPECT_FALSE(tables.layer(10).has_value());
    // The largest index has to be refused too, although its byte offset, index * 128, no longer
    // fits in 32 bits.
    EXPECT_FALSE(tables.layer(0xFFFFFFFF).has_value());
    // Comparing addresses shows that the view lies in the caller's array and not in a copy of it.
    EXPECT_EQ(tables.layer(9)->data(), reinterpret_cast<uint8_t *>(layers.data()) + 9 * 128);
}

// A run is limited to the objects left after its first one: of five objects, a run from 3 with a
// stored count of 4 keeps 5 - 3 = 2. The row with first 1 and count 0xFFFFFFFF guards against
// adding the two in 32 bits, where the sum wraps to 0 and would look as if it fitted.
TEST(ScreenTables, ObjectRunsAreCutAtTheEndOfTheArray)
{
    struct Case {
        // As written in the layer record, before any cut.
        uint32_t first, stored;
        // The count expected after the cut.
        uint32_t count;
    };
    const Case cases[] = {
        {0, 5, 5},                    // exactly the whole array
        {3, 4, 2},                    // runs two past the end
        {1, 0xFFFFFFFF, 4},           // first + count passes 2^32
        {5, 1, 0},                    // starts at the end
        {0xFFFFFFFF, 0xFFFFFFFF, 0},
        {2, 0, 0},                    // an empty layer
    };
    QByteArray objects = objectArray(5);
    const QByteArray strings;
    for (const Case &c : cases) {
        QByteArray layers = layerArray({{c.first, c.stored}});
        const ScreenTables tables(&objects, &layers, &strings);
        const ObjectRun run = tables.objectRun(0);
        EXPECT_EQ(run.count, c.count) << c.first << "+" << c.stored;
        // Only a shortened run is cut: an empty layer is not, while a run of 1 that starts at the
        // end is, as 0 differs from 1.
        EXPECT_EQ(run.isCut(), c.count != c.stored);
        // objectArray stores each index as the type, so the type shows which object was reached:
        // index j within the layer must be object first + j of the whole array.
        for (uint32_t j = 0; j < run.count; ++j)
            EXPECT_EQ(tables.layerObject(0, j)->type(), c.first + j);
        // The limit is the cut count and not the stored one, so the first index after the cut has
        // no object even where the record claims more.
        EXPECT_FALSE(tables.layerObject(0, run.count).has_value());
    }
}

// The object array holds 3 * 128 + 60 = 444 bytes, which makes three whole records; index 3 would
// start inside the array but end past it, and is refused.
TEST(ScreenTables, ObjectsOnlyInsideTheArray)
{
    QByteArray objects = objectArray(3);
    objects.append(60, '\0');   // a partial fourth record
    QByteArray layers = layerArray({{0, 3}});
    const QByteArray strings;
    const ScreenTables tables(&objects, &layers, &strings);
    EXPECT_EQ(tables.objectCount(), 3u);
    EXPECT_EQ(tables.object(2)->type(), 2);
    EXPECT_FALSE(tables.object(3).has_value());
    EXPECT_FALSE(tables.objectRun(1).storedCount);   // a layer that does not exist has no run
    EXPECT_FALSE(tables.layerObject(1, 0).has_value());
}

// A string runs from its offset to the next zero byte or to the end of the block, whichever comes
// first. An offset outside the block gives a null array, which callers can tell from an empty
// string.
TEST(ScreenTables, StringsOnlyInsideTheBlock)
{
    QByteArray objects;
    QByteArray layers;
    // The length 16 is 6 + 6 + 4 and leaves out the zero byte the compiler adds to a literal, so
    // that "Tail" ends with the block.
    const QByteArray strings("Hello\0World\0Tail", 16);   // the last string has no zero byte
    const ScreenTables tables(&objects, &layers, &strings);
    struct Case {
        uint32_t offset;
        const char *text;   // null: no string
    };
    const Case cases[] = {
        {0, "Hello"},
        {2, "llo"},        // the middle of a string shows its tail
        {5, ""},           // the zero byte itself is an empty string
        {6, "World"},
        {12, "Tail"},      // ends at the end of the block
        {15, "l"},
        {16, nullptr},     // just past the block
        {0xFFFFFFFF, nullptr},
    };
    for (const Case &c : cases) {
        const QByteArray text = tables.string(c.offset);
        EXPECT_EQ(tables.hasString(c.offset), c.text != nullptr) << c.offset;
        if (c.text) {
            // isNull and not isEmpty: offset 5 must give an empty array that is not null, while
            // offset 16 must give a null one.
            EXPECT_FALSE(text.isNull()) << c.offset;
            // std::string compares lengths as well, so a result that ran on past its zero byte
            // would fail even though it starts with the right text.
            EXPECT_EQ(text.toStdString(), std::string(c.text)) << c.offset;
        } else {
            EXPECT_TRUE(text.isNull()) << c.offset;
        }
    }
}

// Setters reached through the tables must change the caller's arrays, even though the tables
// object is const, and must leave other copies of the same data alone.
TEST(ScreenTables, RecordsAreWrittenInPlaceAndNotIntoCopies)
{
    QByteArray objects = objectArray(2);
    QByteArray layers = layerArray({{0, 2}});
    const QByteArray strings;
    // Has to be taken before the first write. QByteArray shares its data between copies, so a
    // write that skipped the detach would change this one too.
    const QByteArray layersBefore = layers;   // shares the data until written
    const ScreenTables tables(&objects, &layers, &strings);
    tables.layer(0)->setReturnLayer(7);
    // 300 is 0x012C and needs both bytes of the field, so a setter that wrote only the low one
    // would read back as 44.
    tables.layerObject(0, 1)->setReleaseId(300);
    // Reads through constData, which never detaches, so the check sees the array as the tables
    // left it.
    EXPECT_EQ(ConstLayerRecord(reinterpret_cast<const uint8_t *>(layers.constData())).returnLayer(), 7);
    EXPECT_EQ(ConstLayerRecord(reinterpret_cast<const uint8_t *>(layersBefore.constData())).returnLayer(), 0);
    // The 128 bytes added lead to object 1, the one written through layer 0; the run starts at
    // object 0, so both indices agree.
    EXPECT_EQ(ConstObjectRecord(reinterpret_cast<const uint8_t *>(objects.constData()) + 128).releaseId(), 300);
}

} // namespace
} // namespace vela
