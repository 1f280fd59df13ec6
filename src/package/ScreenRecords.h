// Screen definitions: the layer records of "layers.dat", the object records
// of "objects.dat" and the string block "strings.dat". Records are 128 bytes,
// little-endian, read (and in a few fields written) in place in the loaded
// byte buffers. "Address" always means a byte offset into the system block.
// The field tables below give each field's offset, type and kind.
//
// Layer record (one screen or pop-up: a run of consecutive objects):
//   firstObject, objectCount  the layer's run in objectTable
//   clearColour      colour word the frame is cleared with (flag 0x01)
//   layerFlags       LayerFlag bits
//   originX, originY added to every object coordinate of the layer
//   popupWidth, popupHeight  size used to centre a pop-up on the touch point
//   sourceAddress    dialogs: address of the value being edited
//   dialogAddress    dialogs: address of the 32-byte work area
//   dialogValueType  dialogs: value type code of the edited value
//   accessLevel      access level required to show the layer, 0 = none
//   dialogBit        dialogs: bit number for value type 1
//   returnLayer      layer current when this one was entered (run time)
//   grantedLayer     PIN pop-up: layer shown once the PIN is accepted (run time)
//   swipeRight, swipeLeft, swipeDown, swipeUp  layer after a swipe, 0xFFFF = none
//   dialogFlags      top byte dialog kind, 0x8000 edit a PIN, low bits from the caller
//   dialogSource     run time: the object record that opened the dialog
//   dialogIndex      calendar, schedule or alarm being edited
//   dialogParam      entry selector; any of the bits 0xBA000000 = none
//   dialogOptions    option bits of dialog kinds 6 and 7
//   dialogMin, dialogMax  limits of the edited value
//   dialogLength     maximum number of characters
//   bytes 43 and 88..127 are not used
//
// Object record (one drawable or touchable element; the meaning of many
// fields depends on the type):
//   type, style      ObjectType code and sub-kind
//   x1, y1, x2, y2   relative to the layer origin
//   colour, backColour, colour2  colour words; colour2 is also the format divisor
//   flags            ObjectFlag bits (and touch and action bits)
//   auxWord          trend channel mask; buttons: upper half actionCountMask
//   textOrientation  text 0..3; low byte barDirection; slider direction
//   textAlign, scaleX, scaleY, lineGap, fontSlot  text layout
//   accessByte       level copied into an opened input screen
//   condition        0 = always shown, else 1-based condition-list index
//   valueAddress, bitNumber, valueType      the object's value
//   valueAddress2, bitNumber2, valueType2   a second value
//   count            pattern, children, text length, list kind, channel
//   curveCount       trend cursor curves; entry decimals of value displays
//   trendSlot        trend, list and scale types (the lineGap byte)
//   conditionOperator, conditionState  condition records (`operator` in JSON)
//   operation        touch actions (compute): the operation code (the lineGap byte)
//   radius           shapes (the fontSlot bytes); animation: direction
//   linkLayer        edit dialog layer; animation frame; systemTextId of system texts;
//                    keyCode of key actions and trend controllers
//   pressId, releaseId  touch ids; animation behaviour and counter
//   scale, decimals, offset, minValue, maxValue  value formatting and limits
//                    (float bits for value type 8)
//   datapointLink    datapoint notified after a touch write
//   saveRect         x1, y1, x2, y2 relative to the layer origin; buttons:
//                    hold count (112) and delay (114); sliders: step; touch
//                    actions: constant operand (named holdCount, holdDelay,
//                    step and operand)
//   compareValue, lockBit  condition records, over saveRect
//   threshold        bar graphs, over saveRect
//   pictureRef       picture slot or on-demand reference; sampling index
//   textOffset       string offset; format string; entry index; buttons: sound
//                    (signed, -1 the click)
//
// Strings are addressed by the byte offset of their first character in the
// string block; each ends at its zero byte.
#pragma once

#include "package/RecordFields.h"

#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

// Layer record: name, Name, offset, type, count, kind (see RecordFields.h).
#define VELA_LAYER_FIELDS(F, T) \
    F(firstObject,     FirstObject,     0,  uint32_t, 1, Object) \
    F(objectCount,     ObjectCount,     4,  uint32_t, 1, Number) \
    F(clearColour,     ClearColour,     8,  uint32_t, 1, Number) \
    F(layerFlags,      LayerFlags,      12, uint32_t, 1, Number) \
    F(originX,         OriginX,         16, int32_t,  1, Coordinate) \
    F(originY,         OriginY,         20, int32_t,  1, Coordinate) \
    F(popupWidth,      PopupWidth,      24, uint32_t, 1, Coordinate) \
    F(popupHeight,     PopupHeight,     28, uint32_t, 1, Coordinate) \
    F(sourceAddress,   SourceAddress,   32, uint32_t, 1, Address) \
    F(dialogAddress,   DialogAddress,   36, uint32_t, 1, Address) \
    F(dialogValueType, DialogValueType, 40, uint8_t,  1, ValueType) \
    F(accessLevel,     AccessLevel,     41, uint8_t,  1, Number) \
    F(dialogBit,       DialogBit,       42, uint8_t,  1, Number) \
    F(returnLayer,     ReturnLayer,     44, uint16_t, 1, Layer) \
    F(grantedLayer,    GrantedLayer,    46, uint16_t, 1, Layer) \
    F(swipeRight,      SwipeRight,      48, uint16_t, 1, Layer) \
    F(swipeLeft,       SwipeLeft,       50, uint16_t, 1, Layer) \
    F(swipeDown,       SwipeDown,       52, uint16_t, 1, Layer) \
    F(swipeUp,         SwipeUp,         54, uint16_t, 1, Layer) \
    F(dialogFlags,     DialogFlags,     56, uint32_t, 1, Number) \
    F(dialogSource,    DialogSource,    60, uint32_t, 1, Object) \
    F(dialogIndex,     DialogIndex,     64, uint32_t, 1, Number) \
    F(dialogParam,     DialogParam,     68, uint32_t, 1, Number) \
    F(dialogOptions,   DialogOptions,   72, uint32_t, 1, Number) \
    F(dialogMin,       DialogMin,       76, uint32_t, 1, Number) \
    F(dialogMax,       DialogMax,       80, uint32_t, 1, Number) \
    F(dialogLength,    DialogLength,    84, uint32_t, 1, Number)

// Object record. Aliases share bytes: actionCountMask is the upper half of
// auxWord, barDirection the low byte of textOrientation, lineGap, trendSlot
// and conditionOperator one byte, radius is fontSlot, systemTextId is
// linkLayer, compareValue, threshold and lockBit lie over saveRect.
#define VELA_OBJECT_FIELDS(F, T) \
    F(type,              Type,              0,   uint8_t,  1, Number) \
    F(style,             Style,             1,   uint8_t,  1, Number) \
    F(x1,                X1,                4,   int32_t,  1, Coordinate) \
    F(y1,                Y1,                8,   int32_t,  1, Coordinate) \
    F(x2,                X2,                12,  int32_t,  1, Coordinate) \
    F(y2,                Y2,                16,  int32_t,  1, Coordinate) \
    F(colour,            Colour,            20,  uint32_t, 1, Number) \
    F(flags,             Flags,             24,  uint32_t, 1, Number) \
    F(auxWord,           AuxWord,           28,  uint32_t, 1, Number) \
    F(actionCountMask,   ActionCountMask,   30,  uint16_t, 1, Number) \
    F(textOrientation,   TextOrientation,   32,  int16_t,  1, Number) \
    F(barDirection,      BarDirection,      32,  uint8_t,  1, Number) \
    F(textAlign,         TextAlign,         34,  uint8_t,  1, Number) \
    F(accessByte,        AccessByte,        35,  uint8_t,  1, Number) \
    F(condition,         Condition,         36,  uint16_t, 1, Condition) \
    F(scaleX,            ScaleX,            38,  uint8_t,  1, Number) \
    F(scaleY,            ScaleY,            39,  uint8_t,  1, Number) \
    F(valueAddress,      ValueAddress,      40,  uint32_t, 1, Address) \
    F(valueAddress2,     ValueAddress2,     44,  uint32_t, 1, Address) \
    F(bitNumber,         BitNumber,         58,  uint8_t,  1, Number) \
    F(bitNumber2,        BitNumber2,        59,  uint8_t,  1, Number) \
    F(valueType,         ValueType,         64,  uint8_t,  1, ValueType) \
    F(valueType2,        ValueType2,        65,  uint8_t,  1, ValueType) \
    F(count,             Count,             66,  uint8_t,  1, Number) \
    F(curveCount,        CurveCount,        67,  uint8_t,  1, Number) \
    F(lineGap,           LineGap,           68,  uint8_t,  1, Number) \
    F(trendSlot,         TrendSlot,         68,  uint8_t,  1, Number) \
    F(conditionOperator, ConditionOperator, 68,  uint8_t,  1, Number) \
    F(operation,         Operation,         68,  uint8_t,  1, Number) \
    F(conditionState,    ConditionState,    69,  uint8_t,  1, Number) \
    F(fontSlot,          FontSlot,          70,  uint16_t, 1, FontSlot) \
    F(radius,            Radius,            70,  uint16_t, 1, Coordinate) \
    F(linkLayer,         LinkLayer,         72,  uint16_t, 1, Layer) \
    F(systemTextId,      SystemTextId,      72,  uint16_t, 1, Number) \
    F(keyCode,           KeyCode,           72,  uint16_t, 1, Number) \
    F(pressId,           PressId,           74,  uint16_t, 1, Number) \
    F(releaseId,         ReleaseId,         76,  uint16_t, 1, Number) \
    F(scale,             Scale,             80,  uint32_t, 1, Number) \
    F(decimals,          Decimals,          84,  uint32_t, 1, Number) \
    F(offset,            Offset,            88,  uint32_t, 1, Number) \
    F(minValue,          MinValue,          92,  uint32_t, 1, Number) \
    F(maxValue,          MaxValue,          96,  uint32_t, 1, Number) \
    F(backColour,        BackColour,        100, uint32_t, 1, Number) \
    F(colour2,           Colour2,           104, uint32_t, 1, Number) \
    F(datapointLink,     DatapointLink,     108, uint32_t, 1, Number) \
    F(saveRect,          SaveRect,          112, int16_t,  4, Coordinate) \
    F(compareValue,      CompareValue,      112, uint32_t, 1, Number) \
    F(operand,           Operand,           112, uint32_t, 1, Number) \
    F(step,              Step,              112, uint32_t, 1, Number) \
    F(holdCount,         HoldCount,         112, uint16_t, 1, Number) \
    F(holdDelay,         HoldDelay,         114, uint16_t, 1, Number) \
    F(threshold,         Threshold,         116, uint32_t, 1, Number) \
    F(lockBit,           LockBit,           116, uint16_t, 1, Number) \
    F(pictureRef,        PictureRef,        120, uint32_t, 1, PictureSlot) \
    F(textOffset,        TextOffset,        124, uint32_t, 1, String) \
    F(sound,             Sound,             124, int32_t,  1, Number)

namespace vela {

constexpr size_t layerRecordSize = 128;
constexpr size_t objectRecordSize = 128;
// More layer records than this make lastLayer fall back to 0.
constexpr uint32_t maxLayerRecords = 4097;
constexpr uint16_t noLayer = 0xFFFF;   // swipe target "none"

inline constexpr RecordField layerFieldList[] = {VELA_LAYER_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr RecordField objectFieldList[] = {VELA_OBJECT_FIELDS(VELA_FIELD, VELA_TEXT_FIELD)};
inline constexpr FieldTable layerFields(layerFieldList, layerRecordSize);
inline constexpr FieldTable objectFields(objectFieldList, objectRecordSize);
static_assert(layerFields.fitsRecord(), "layer fields lie inside the 128-byte record");
static_assert(objectFields.fitsRecord(), "object fields lie inside the 128-byte record");

namespace LayerOffset {
VELA_LAYER_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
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
VELA_OBJECT_FIELDS(VELA_OFFSET, VELA_TEXT_OFFSET)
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

// The accessors of the layer table. Written at run time by the renderer
// (entry, pop-up placement, PIN pop-up) and by the touch task and screen
// actions (dialogs they open).
template <typename Byte>
class BasicLayerRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_LAYER_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_LAYER_FIELDS(VELA_SETTER, VELA_NO_TEXT)
};

// The accessors of the object table; saveRect(k) is corner k: 0 x1, 1 y1,
// 2 x2, 3 y2. Written at run time: animation state (counter in releaseId,
// frame in linkLayer, direction in fontSlot, flag inactive), condition
// states, list positions, the display object of dialogs and the PIN field
// that a PIN change turns its object into.
template <typename Byte>
class BasicObjectRecord : public BasicRecord<Byte> {
public:
    using BasicRecord<Byte>::BasicRecord;
    VELA_OBJECT_FIELDS(VELA_GETTER, VELA_NO_TEXT)
    VELA_OBJECT_FIELDS(VELA_SETTER, VELA_NO_TEXT)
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
// the arrays, which must outlive it. ScreenTables hands out records for
// writing (each lookup takes the array's data(), so a shared array is
// detached first); ConstScreenTables only reads.
template <typename Byte>
class BasicScreenTables {
public:
    using Array = std::conditional_t<std::is_const_v<Byte>, const QByteArray, QByteArray>;
    BasicScreenTables(Array *objectTable, Array *layerTable, const QByteArray *stringTable);

    uint32_t layerCount() const;   // whole records in layerTable
    uint32_t objectCount() const;  // whole records in objectTable

    // Layer i, only when the record lies inside layerTable.
    std::optional<BasicLayerRecord<Byte>> layer(uint32_t index) const;
    // Object by its index in objectTable, only when inside the array.
    std::optional<BasicObjectRecord<Byte>> object(uint32_t index) const;
    // The layer's run of objects cut at the end of the array (empty for a
    // layer that does not exist or a run that starts past the end).
    ObjectRun objectRun(uint32_t layerIndex) const;
    // Object j of a layer's (cut) run.
    std::optional<BasicObjectRecord<Byte>> layerObject(uint32_t layerIndex, uint32_t j) const;

    uint32_t stringBlockSize() const { return uint32_t(strings->size()); }
    // True when `offset` lies inside the string block.
    bool hasString(uint32_t offset) const { return offset < uint32_t(strings->size()); }
    // The string at `offset` up to its zero byte, or up to the end of the block
    // when it has none; a null array for an offset outside the block.
    QByteArray string(uint32_t offset) const;

private:
    Array *objects;
    Array *layers;
    const QByteArray *strings;
};

using ScreenTables = BasicScreenTables<uint8_t>;
using ConstScreenTables = BasicScreenTables<const uint8_t>;
extern template class BasicScreenTables<uint8_t>;
extern template class BasicScreenTables<const uint8_t>;

} // namespace vela
