// Screen definitions: the layer records of "layers.dat", the object records
// of "objects.dat" and the string block "strings.dat". Records are 128 bytes,
// little-endian, read (and in a few fields written) in place in the loaded
// byte buffers. "Address" always means a byte offset into the system block.
//
// Layer record (one screen or pop-up: a run of consecutive objects):
//   0   u32  firstObject     index of the layer's first object in objectTable
//   4   u32  objectCount     number of consecutive objects of the layer
//   8   u32  clearColour     colour word the frame is cleared with (flag 0x01)
//   12  u32  layerFlags      LayerFlag bits
//   16  i32  originX         added to every object x of the layer
//   20  i32  originY         added to every object y
//   24  u32  popupWidth      size used to centre a pop-up on the touch point
//   28  u32  popupHeight
//   32  u32  sourceAddress   dialogs: address of the value being edited
//   36  u32  dialogAddress   dialogs: address of the 32-byte work area
//   40  u8   dialogValueType dialogs: value type code of the edited value
//   41  u8   accessLevel     access level required to show the layer, 0 = none
//   42  u8   dialogBit       dialogs: bit number for value type 1
//   43  -    not used
//   44  u16  returnLayer     layer current when this one was entered (run time)
//   46  u16  grantedLayer    PIN pop-up: layer shown once the PIN is accepted (run time)
//   48  u16  swipeRight      layer after a swipe to the right, 0xFFFF = none
//   50  u16  swipeLeft
//   52  u16  swipeDown
//   54  u16  swipeUp
//   56  u32  dialogFlags     top byte dialog kind, 0x8000 edit a PIN, low bits from the caller
//   60  u32  dialogSource    run time: the object record that opened the dialog
//   64  u32  dialogIndex     calendar, schedule or alarm being edited
//   68  u32  dialogParam     entry selector; any of the bits 0xBA000000 = none
//   72  u32  dialogOptions   option bits of dialog kinds 6 and 7
//   76  u32  dialogMin       lower limit of the edited value
//   80  u32  dialogMax       upper limit
//   84  u32  dialogLength    maximum number of characters
//   88  -    40 bytes not used
//
// Object record (one drawable or touchable element; the meaning of many
// fields depends on the type, see the comments of the accessors):
//   0   u8   type            ObjectType code        1   u8   style (sub-kind)
//   2   -    not used
//   4   i32  x1              relative to the layer origin
//   8   i32  y1              12  i32  x2            16  i32  y2
//   20  u32  colour          foreground colour word
//   24  u32  flags           ObjectFlag bits (and touch and action bits)
//   28  u32  auxWord         trend channel mask; buttons: upper 16 bits action-count mask
//   32  i16  textOrientation text 0..3; low byte barDirection; slider direction
//   34  u8   textAlign       35  u8   accessByte  (level copied into an opened input screen)
//   36  u16  condition       0 = always shown, else 1-based condition-list index
//   38  u8   scaleX          39  u8   scaleY
//   40  u32  valueAddress    44  u32  valueAddress2
//   48  -    10 bytes not used by drawing
//   58  u8   bitNumber       59  u8   bitNumber2
//   60  -    not used
//   64  u8   valueType       65  u8   valueType2
//   66  u8   count           pattern, children, text length, list kind, channel
//   67  u8   curveCount      trend cursor curves; entry decimals of value displays
//   68  u8   lineGap         text line gap; trendSlot; touch-action operation code
//   69  -    not used (conditions: conditionState)
//   70  u16  fontSlot        text font slot; shapes: radius; animation: direction
//   72  u16  linkLayer       edit dialog layer; systemTextId; animation frame
//   74  u16  pressId         76  u16  releaseId
//   78  -    not used
//   80  u32  scale           84  u32  decimals      88  u32  offset
//   92  u32  minValue        96  u32  maxValue      (float bits for value type 8)
//   100 u32  backColour      104 u32  colour2       108 u32  datapointLink
//   112 4 x i16 saveRect     x1, y1, x2, y2 relative to the layer origin;
//                            buttons: hold count (112) and delay (114);
//                            sliders: step; touch actions: constant operand
//   116 u32  threshold       bar graphs, shares bytes with saveRect
//   120 u32  pictureRef      picture slot or on-demand reference; sampling index
//   124 u32  textOffset      string offset; format string; entry index; sound (-1 click)
//
// Condition records are object records of type 14 that also use 68 operator,
// 69 conditionState, 112 compareValue (u32) and 116 lockBit (u16).
//
// Strings are addressed by the byte offset of their first character in the
// string block; each ends at its zero byte.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace vela {

constexpr size_t layerRecordSize = 128;
constexpr size_t objectRecordSize = 128;
// More layer records than this make lastLayer fall back to 0.
constexpr uint32_t maxLayerRecords = 4097;
constexpr uint16_t noLayer = 0xFFFF;   // swipe target "none"

namespace LayerOffset {
constexpr size_t firstObject = 0;
constexpr size_t objectCount = 4;
constexpr size_t clearColour = 8;
constexpr size_t layerFlags = 12;
constexpr size_t originX = 16;
constexpr size_t originY = 20;
constexpr size_t popupWidth = 24;
constexpr size_t popupHeight = 28;
constexpr size_t sourceAddress = 32;
constexpr size_t dialogAddress = 36;
constexpr size_t dialogValueType = 40;
constexpr size_t accessLevel = 41;
constexpr size_t dialogBit = 42;
constexpr size_t returnLayer = 44;
constexpr size_t grantedLayer = 46;
constexpr size_t swipeRight = 48;
constexpr size_t swipeLeft = 50;
constexpr size_t swipeDown = 52;
constexpr size_t swipeUp = 54;
constexpr size_t dialogFlags = 56;
constexpr size_t dialogSource = 60;
constexpr size_t dialogIndex = 64;
constexpr size_t dialogParam = 68;
constexpr size_t dialogOptions = 72;
constexpr size_t dialogMin = 76;
constexpr size_t dialogMax = 80;
constexpr size_t dialogLength = 84;
constexpr size_t end = 88;   // the rest is not used
} // namespace LayerOffset
static_assert(LayerOffset::end + 40 == layerRecordSize, "layer record is 128 bytes");

namespace LayerFlag {
constexpr uint32_t clearFrame = 0x001;      // clear with clearColour (or the background, 0x100)
constexpr uint32_t resetTouch = 0x002;      // clear touch maps and touch bits, re-arm delayed actions
constexpr uint32_t popup = 0x004;           // drawn over the current frame
constexpr uint32_t dimBehind = 0x008;       // with popup: halve the frame's brightness first
constexpr uint32_t centreOnTouch = 0x010;   // with popup: centre on the last touch point
constexpr uint32_t dialog = 0x020;          // prepare the dialog work area on entry
constexpr uint32_t alwaysReturn = 0x040;    // record returnLayer even when entered from a dialog
constexpr uint32_t swipe = 0x080;           // swipe gestures enabled
constexpr uint32_t background = 0x100;      // with clearFrame: use the background picture
} // namespace LayerFlag

namespace ObjectOffset {
constexpr size_t type = 0;
constexpr size_t style = 1;
constexpr size_t x1 = 4;
constexpr size_t y1 = 8;
constexpr size_t x2 = 12;
constexpr size_t y2 = 16;
constexpr size_t colour = 20;
constexpr size_t flags = 24;
constexpr size_t auxWord = 28;
constexpr size_t actionCountMask = 30;   // touch buttons: upper half of auxWord
constexpr size_t textOrientation = 32;
constexpr size_t barDirection = 32;      // low byte of textOrientation
constexpr size_t textAlign = 34;
constexpr size_t accessByte = 35;
constexpr size_t condition = 36;
constexpr size_t scaleX = 38;
constexpr size_t scaleY = 39;
constexpr size_t valueAddress = 40;
constexpr size_t valueAddress2 = 44;
constexpr size_t bitNumber = 58;
constexpr size_t bitNumber2 = 59;
constexpr size_t valueType = 64;
constexpr size_t valueType2 = 65;
constexpr size_t count = 66;
constexpr size_t curveCount = 67;
constexpr size_t lineGap = 68;
constexpr size_t trendSlot = 68;         // trend, list and scale types
constexpr size_t conditionOperator = 68; // condition records: `operator`
constexpr size_t conditionState = 69;    // condition records
constexpr size_t fontSlot = 70;
constexpr size_t radius = 70;            // shapes
constexpr size_t linkLayer = 72;
constexpr size_t systemTextId = 72;      // system texts
constexpr size_t pressId = 74;
constexpr size_t releaseId = 76;
constexpr size_t scale = 80;
constexpr size_t decimals = 84;
constexpr size_t offset = 88;
constexpr size_t minValue = 92;
constexpr size_t maxValue = 96;
constexpr size_t backColour = 100;
constexpr size_t colour2 = 104;
constexpr size_t datapointLink = 108;
constexpr size_t saveRect = 112;         // four 16-bit values
constexpr size_t compareValue = 112;     // condition records
constexpr size_t threshold = 116;
constexpr size_t lockBit = 116;          // condition records
constexpr size_t pictureRef = 120;
constexpr size_t textOffset = 124;
} // namespace ObjectOffset
static_assert(ObjectOffset::textOffset + 4 == objectRecordSize, "object record is 128 bytes");

// Object flag bits used by drawing (touch and actions use others).
namespace ObjectFlag {
constexpr uint32_t bit0 = 0x00000001;              // per type: static bar, frame / 4, trend box, bold curve
constexpr uint32_t colourKey = 0x00000002;         // pictures: top-left pixel is transparent
constexpr uint32_t pictureSlot = 0x00000004;       // pictures: pictureRef is a preloaded slot
constexpr uint32_t bit3 = 0x00000008;              // animation: frame = counter / 16; trend upper limit
constexpr uint32_t asterisks = 0x00000040;         // value display: show the text as asterisks
constexpr uint32_t counterStops = 0x00000100;      // animation counter stops at maxValue
constexpr uint32_t counterWraps = 0x00000200;      // ... wraps
constexpr uint32_t counterBounces = 0x00000400;    // ... runs back and forth
constexpr uint32_t conditionCopy = 0x00000800;     // animation: copied into the condition list
constexpr uint32_t inactive = 0x00001000;          // animation: set while its condition is false
constexpr uint32_t saveOnDraw = 0x00020000;        // save the rectangle on full draws and refreshes
constexpr uint32_t restoreOnRedraw = 0x00040000;   // restore saveRect before a single redraw
constexpr uint32_t refreshLayer = 0x00100000;      // a single redraw refreshes the whole layer
constexpr uint32_t redrawAlways = 0x00200000;      // redraw on every pass of the redraw queue
} // namespace ObjectFlag

namespace ObjectType {
constexpr uint8_t empty = 0;
constexpr uint8_t pixel = 1;
constexpr uint8_t line = 2;
constexpr uint8_t rectangle = 3;
constexpr uint8_t roundRect = 4;
constexpr uint8_t circle = 5;
constexpr uint8_t picture = 6;
constexpr uint8_t text = 7;
constexpr uint8_t touchButton = 8;
constexpr uint8_t valueDisplay = 9;
constexpr uint8_t saveArea = 10;
constexpr uint8_t barGraph = 11;
constexpr uint8_t animation = 12;
constexpr uint8_t touchAction = 13;
constexpr uint8_t condition = 14;
constexpr uint8_t regionControl = 15;
constexpr uint8_t analogClock = 16;
constexpr uint8_t clockSettingArea = 17;   // touch area: opens the clock setting screen
constexpr uint8_t touchList = 18;
constexpr uint8_t eventAction = 19;
constexpr uint8_t listText = 20;
constexpr uint8_t infoScreenArea = 21;     // touch area: opens an information screen
constexpr uint8_t trendFrame = 22;
constexpr uint8_t trendCurve = 23;
constexpr uint8_t trendController = 24;
constexpr uint8_t pinChangeArea = 25;      // touch area: opens the PIN change screen
constexpr uint8_t screenArea26 = 26;       // touch area: opens a screen with its own context
constexpr uint8_t picture27 = 27;          // drawn as a picture
constexpr uint8_t touchRegion = 28;        // registers its touch ids only
constexpr uint8_t screenArea29 = 29;       // touch area: as 26
} // namespace ObjectType

// Common reads and writes of a 128-byte record. Byte is uint8_t for a record
// that may be written, const uint8_t for a read-only one; the setters of a
// read-only record do not compile.
template <typename Byte>
class BasicRecord {
public:
    explicit BasicRecord(Byte *bytes) : bytes(bytes) {}
    Byte *data() const { return bytes; }

protected:
    uint8_t u8(size_t offset) const { return bytes[offset]; }
    uint16_t u16(size_t offset) const { return qFromLittleEndian<uint16_t>(bytes + offset); }
    int16_t i16(size_t offset) const { return qFromLittleEndian<int16_t>(bytes + offset); }
    uint32_t u32(size_t offset) const { return qFromLittleEndian<uint32_t>(bytes + offset); }
    int32_t i32(size_t offset) const { return qFromLittleEndian<int32_t>(bytes + offset); }

    void put8(size_t offset, uint8_t value) const
    {
        static_assert(!std::is_const<Byte>::value, "read-only record");
        bytes[offset] = value;
    }
    void put16(size_t offset, uint16_t value) const
    {
        static_assert(!std::is_const<Byte>::value, "read-only record");
        qToLittleEndian(value, bytes + offset);
    }
    void put32(size_t offset, uint32_t value) const
    {
        static_assert(!std::is_const<Byte>::value, "read-only record");
        qToLittleEndian(value, bytes + offset);
    }

private:
    Byte *bytes;
};

template <typename Byte>
class BasicLayerRecord : public BasicRecord<Byte> {
    using O = BasicRecord<Byte>;

public:
    using O::O;

    uint32_t firstObject() const { return O::u32(LayerOffset::firstObject); }
    uint32_t objectCount() const { return O::u32(LayerOffset::objectCount); }
    uint32_t clearColour() const { return O::u32(LayerOffset::clearColour); }
    uint32_t layerFlags() const { return O::u32(LayerOffset::layerFlags); }
    int32_t originX() const { return O::i32(LayerOffset::originX); }
    int32_t originY() const { return O::i32(LayerOffset::originY); }
    uint32_t popupWidth() const { return O::u32(LayerOffset::popupWidth); }
    uint32_t popupHeight() const { return O::u32(LayerOffset::popupHeight); }
    uint32_t sourceAddress() const { return O::u32(LayerOffset::sourceAddress); }
    uint32_t dialogAddress() const { return O::u32(LayerOffset::dialogAddress); }
    uint8_t dialogValueType() const { return O::u8(LayerOffset::dialogValueType); }
    uint8_t accessLevel() const { return O::u8(LayerOffset::accessLevel); }
    uint8_t dialogBit() const { return O::u8(LayerOffset::dialogBit); }
    uint16_t returnLayer() const { return O::u16(LayerOffset::returnLayer); }
    uint16_t grantedLayer() const { return O::u16(LayerOffset::grantedLayer); }
    uint16_t swipeRight() const { return O::u16(LayerOffset::swipeRight); }
    uint16_t swipeLeft() const { return O::u16(LayerOffset::swipeLeft); }
    uint16_t swipeDown() const { return O::u16(LayerOffset::swipeDown); }
    uint16_t swipeUp() const { return O::u16(LayerOffset::swipeUp); }
    uint32_t dialogFlags() const { return O::u32(LayerOffset::dialogFlags); }
    uint32_t dialogSource() const { return O::u32(LayerOffset::dialogSource); }
    uint32_t dialogIndex() const { return O::u32(LayerOffset::dialogIndex); }
    uint32_t dialogParam() const { return O::u32(LayerOffset::dialogParam); }
    uint32_t dialogOptions() const { return O::u32(LayerOffset::dialogOptions); }
    uint32_t dialogMin() const { return O::u32(LayerOffset::dialogMin); }
    uint32_t dialogMax() const { return O::u32(LayerOffset::dialogMax); }
    uint32_t dialogLength() const { return O::u32(LayerOffset::dialogLength); }

    // Written at run time by the renderer (entry, pop-up placement, PIN
    // pop-up) and by the touch task and screen actions (dialogs they open).
    void setLayerFlags(uint32_t value) const { O::put32(LayerOffset::layerFlags, value); }
    void setOriginX(int32_t value) const { O::put32(LayerOffset::originX, uint32_t(value)); }
    void setOriginY(int32_t value) const { O::put32(LayerOffset::originY, uint32_t(value)); }
    void setSourceAddress(uint32_t value) const { O::put32(LayerOffset::sourceAddress, value); }
    void setDialogAddress(uint32_t value) const { O::put32(LayerOffset::dialogAddress, value); }
    void setDialogValueType(uint8_t value) const { O::put8(LayerOffset::dialogValueType, value); }
    void setAccessLevel(uint8_t value) const { O::put8(LayerOffset::accessLevel, value); }
    void setDialogBit(uint8_t value) const { O::put8(LayerOffset::dialogBit, value); }
    void setReturnLayer(uint16_t value) const { O::put16(LayerOffset::returnLayer, value); }
    void setGrantedLayer(uint16_t value) const { O::put16(LayerOffset::grantedLayer, value); }
    void setDialogFlags(uint32_t value) const { O::put32(LayerOffset::dialogFlags, value); }
    void setDialogSource(uint32_t value) const { O::put32(LayerOffset::dialogSource, value); }
    void setDialogIndex(uint32_t value) const { O::put32(LayerOffset::dialogIndex, value); }
    void setDialogParam(uint32_t value) const { O::put32(LayerOffset::dialogParam, value); }
    void setDialogOptions(uint32_t value) const { O::put32(LayerOffset::dialogOptions, value); }
    void setDialogMin(uint32_t value) const { O::put32(LayerOffset::dialogMin, value); }
    void setDialogMax(uint32_t value) const { O::put32(LayerOffset::dialogMax, value); }
    void setDialogLength(uint32_t value) const { O::put32(LayerOffset::dialogLength, value); }
};

template <typename Byte>
class BasicObjectRecord : public BasicRecord<Byte> {
    using O = BasicRecord<Byte>;

public:
    using O::O;

    uint8_t type() const { return O::u8(ObjectOffset::type); }
    uint8_t style() const { return O::u8(ObjectOffset::style); }
    int32_t x1() const { return O::i32(ObjectOffset::x1); }
    int32_t y1() const { return O::i32(ObjectOffset::y1); }
    int32_t x2() const { return O::i32(ObjectOffset::x2); }
    int32_t y2() const { return O::i32(ObjectOffset::y2); }
    uint32_t colour() const { return O::u32(ObjectOffset::colour); }
    uint32_t flags() const { return O::u32(ObjectOffset::flags); }
    uint32_t auxWord() const { return O::u32(ObjectOffset::auxWord); }
    uint16_t actionCountMask() const { return O::u16(ObjectOffset::actionCountMask); }
    int16_t textOrientation() const { return O::i16(ObjectOffset::textOrientation); }
    uint8_t barDirection() const { return O::u8(ObjectOffset::barDirection); }
    uint8_t textAlign() const { return O::u8(ObjectOffset::textAlign); }
    uint8_t accessByte() const { return O::u8(ObjectOffset::accessByte); }
    uint16_t condition() const { return O::u16(ObjectOffset::condition); }
    uint8_t scaleX() const { return O::u8(ObjectOffset::scaleX); }
    uint8_t scaleY() const { return O::u8(ObjectOffset::scaleY); }
    uint32_t valueAddress() const { return O::u32(ObjectOffset::valueAddress); }
    uint32_t valueAddress2() const { return O::u32(ObjectOffset::valueAddress2); }
    uint8_t bitNumber() const { return O::u8(ObjectOffset::bitNumber); }
    uint8_t bitNumber2() const { return O::u8(ObjectOffset::bitNumber2); }
    uint8_t valueType() const { return O::u8(ObjectOffset::valueType); }
    uint8_t valueType2() const { return O::u8(ObjectOffset::valueType2); }
    uint8_t count() const { return O::u8(ObjectOffset::count); }
    uint8_t curveCount() const { return O::u8(ObjectOffset::curveCount); }
    uint8_t lineGap() const { return O::u8(ObjectOffset::lineGap); }
    uint8_t trendSlot() const { return O::u8(ObjectOffset::trendSlot); }
    uint8_t conditionOperator() const { return O::u8(ObjectOffset::conditionOperator); }
    uint8_t conditionState() const { return O::u8(ObjectOffset::conditionState); }
    uint16_t fontSlot() const { return O::u16(ObjectOffset::fontSlot); }
    uint16_t radius() const { return O::u16(ObjectOffset::radius); }
    uint16_t linkLayer() const { return O::u16(ObjectOffset::linkLayer); }
    uint16_t systemTextId() const { return O::u16(ObjectOffset::systemTextId); }
    uint16_t pressId() const { return O::u16(ObjectOffset::pressId); }
    uint16_t releaseId() const { return O::u16(ObjectOffset::releaseId); }
    uint32_t scale() const { return O::u32(ObjectOffset::scale); }
    uint32_t decimals() const { return O::u32(ObjectOffset::decimals); }
    uint32_t offset() const { return O::u32(ObjectOffset::offset); }
    uint32_t minValue() const { return O::u32(ObjectOffset::minValue); }
    uint32_t maxValue() const { return O::u32(ObjectOffset::maxValue); }
    uint32_t backColour() const { return O::u32(ObjectOffset::backColour); }
    uint32_t colour2() const { return O::u32(ObjectOffset::colour2); }
    uint32_t datapointLink() const { return O::u32(ObjectOffset::datapointLink); }
    // saveRect corner k: 0 x1, 1 y1, 2 x2, 3 y2.
    int16_t saveRect(int k) const { return O::i16(ObjectOffset::saveRect + 2 * size_t(k & 3)); }
    uint32_t compareValue() const { return O::u32(ObjectOffset::compareValue); }
    uint32_t threshold() const { return O::u32(ObjectOffset::threshold); }
    uint16_t lockBit() const { return O::u16(ObjectOffset::lockBit); }
    uint32_t pictureRef() const { return O::u32(ObjectOffset::pictureRef); }
    uint32_t textOffset() const { return O::u32(ObjectOffset::textOffset); }

    // Written at run time: animation state (counter in releaseId, frame in
    // linkLayer, direction in fontSlot, flag inactive), condition states,
    // list positions, the display object of dialogs and the PIN field that a
    // PIN change turns its object into.
    void setType(uint8_t value) const { O::put8(ObjectOffset::type, value); }
    void setFlags(uint32_t value) const { O::put32(ObjectOffset::flags, value); }
    void setValueAddress(uint32_t value) const { O::put32(ObjectOffset::valueAddress, value); }
    void setValueAddress2(uint32_t value) const { O::put32(ObjectOffset::valueAddress2, value); }
    void setBitNumber(uint8_t value) const { O::put8(ObjectOffset::bitNumber, value); }
    void setValueType(uint8_t value) const { O::put8(ObjectOffset::valueType, value); }
    void setCount(uint8_t value) const { O::put8(ObjectOffset::count, value); }
    void setCurveCount(uint8_t value) const { O::put8(ObjectOffset::curveCount, value); }
    void setConditionState(uint8_t value) const { O::put8(ObjectOffset::conditionState, value); }
    void setFontSlot(uint16_t value) const { O::put16(ObjectOffset::fontSlot, value); }
    void setLinkLayer(uint16_t value) const { O::put16(ObjectOffset::linkLayer, value); }
    void setReleaseId(uint16_t value) const { O::put16(ObjectOffset::releaseId, value); }
    void setScale(uint32_t value) const { O::put32(ObjectOffset::scale, value); }
    void setDecimals(uint32_t value) const { O::put32(ObjectOffset::decimals, value); }
    void setOffset(uint32_t value) const { O::put32(ObjectOffset::offset, value); }
    void setMinValue(uint32_t value) const { O::put32(ObjectOffset::minValue, value); }
    void setMaxValue(uint32_t value) const { O::put32(ObjectOffset::maxValue, value); }
    void setColour2(uint32_t value) const { O::put32(ObjectOffset::colour2, value); }
    void setSaveRect(int k, int16_t value) const
    {
        O::put16(ObjectOffset::saveRect + 2 * size_t(k & 3), uint16_t(value));
    }
    void setPictureRef(uint32_t value) const { O::put32(ObjectOffset::pictureRef, value); }
    void setTextOffset(uint32_t value) const { O::put32(ObjectOffset::textOffset, value); }
};

using LayerRecord = BasicLayerRecord<uint8_t>;
using ConstLayerRecord = BasicLayerRecord<const uint8_t>;
using ObjectRecord = BasicObjectRecord<uint8_t>;
using ConstObjectRecord = BasicObjectRecord<const uint8_t>;

// The objects a layer record names, cut at the end of the object array.
struct ObjectRun {
    uint32_t first = 0;        // index in the object array
    uint32_t count = 0;        // objects that exist
    uint32_t storedCount = 0;  // objectCount as stored
    bool isCut() const { return count != storedCount; }
};

// lastLayer for a layers.dat of `size` bytes: records - 1, computed unsigned,
// 0 when that is above 4096 (no records, or more than 4097).
uint32_t lastLayerFor(size_t size);

// Bounded lookups over the three loaded members. The view keeps pointers to
// the arrays, which must outlive it; records are handed out for writing, so
// each lookup takes the array's data() (a shared array is detached first).
class ScreenTables {
public:
    ScreenTables(QByteArray *objectTable, QByteArray *layerTable, const QByteArray *stringTable);

    uint32_t layerCount() const;   // whole records in layerTable
    uint32_t objectCount() const;  // whole records in objectTable
    uint32_t lastLayer() const { return lastLayerFor(size_t(layers->size())); }

    // Layer i, only when the record lies inside layerTable.
    std::optional<LayerRecord> layer(uint32_t index) const;
    // Object by its index in objectTable, only when inside the array.
    std::optional<ObjectRecord> object(uint32_t index) const;
    // The layer's run of objects cut at the end of the array (empty for a
    // layer that does not exist or a run that starts past the end).
    ObjectRun objectRun(uint32_t layerIndex) const;
    // Object j of a layer's (cut) run.
    std::optional<ObjectRecord> layerObject(uint32_t layerIndex, uint32_t j) const;

    uint32_t stringBlockSize() const { return uint32_t(strings->size()); }
    // True when `offset` lies inside the string block.
    bool hasString(uint32_t offset) const { return offset < uint32_t(strings->size()); }
    // The string at `offset` up to its zero byte, or up to the end of the block
    // when it has none; a null array for an offset outside the block.
    QByteArray string(uint32_t offset) const;
    // Number of zero bytes in the string block.
    uint32_t stringCount() const;

private:
    QByteArray *objects;
    QByteArray *layers;
    const QByteArray *strings;
};

} // namespace vela
