// The value entry: which engine a key reaches, the six engines key by key
// (a table of keys and the work area they leave, with the error beeps), the
// edit flags each engine clears, the digit counts kept from one input screen
// to the next, and work areas at the end of the system block.
#include "TraceRecorder.h"
#include "data/PanelTrace.h"
#include "data/ValueTypes.h"
#include "touch/ValueEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vela {
namespace {

// Key codes by what the key shows.
constexpr uint16_t digit(int k) { return uint16_t(10 + k); }
// Letters take the codes 32 to 57, and the symbols follow directly from 58. The tests use symbols
// 0 to 10, codes 58 to 68, and write the last keyboard code, 69, as a bare number.
constexpr uint16_t letter(char c) { return uint16_t(32 + (c - 'a')); }
constexpr uint16_t symbol(int k) { return uint16_t(58 + k); }
constexpr uint16_t clear = 20, point = 21, sign = 22, back = 23;

// dialogFlags: edit mode in the top byte, then the flags and the entry kind.
constexpr uint32_t restart = 0x1000, replace = 0x2000, opened = restart | replace;
constexpr uint32_t signedKind = 0x02, floatKind = 0x04, textKind = 0x08, hexKind = 0x10;
// A mode is the value of the whole top byte, not a set of bits. Read as bits, 0x03000000 would be
// time and date together, but the routing test expects it to count as neither and to go by the
// entry kind.
constexpr uint32_t timeMode = 0x01000000, dateMode = 0x02000000, switchingTimeMode = 0x04000000;
constexpr uint32_t hexMode = 0x09000000;

// The scaling of a value display: multiplier, divisor, offset, decimal
// scale, decimals allowed.
const EntryScaling unscaled{1, 1, 0, 0, 0};
// Typing runs this backwards: a typed 3 is 30 on the decimal scale of 10, and the divisor of 10
// turns that into raw 300.
const EntryScaling tenths{1, 10, 0, 10, 1};   // raw 123 shows 1.2
const EntryScaling oneDecimal{1, 1, 0, 10, 1};   // raw 123 shows 12.3

// Sets up one input screen over a real system block and object table, and drives ValueEntry key by
// key. The table tests run all their rows on the same fixture, so the digit counts inside `entry`
// survive from row to row. Their rows therefore open with the restart flag set (the PIN's 0x7020
// contains it); a new row without it would go on counting where the previous row stopped.
class ValueEntryTest : public ::testing::Test {
protected:
    static constexpr uint32_t area = SystemAddress::entryText;
    // Must stay below the number of records loaded in SetUp, because open() dereferences this
    // object without checking it.
    static constexpr uint32_t sourceIndex = 1;

    void SetUp() override
    {
        // Two zeroed records give the table objects 0 and 1. The last test relies on index 2 being
        // the first one past the end.
        project.loadObjects(QByteArray(2 * int(objectRecordSize), '\0'));
        open(screen, 0, 8);
    }

    // The screen as its opener leaves it, the opening object with `scaling`.
    void open(LayerRecord layer, uint32_t flags, uint32_t length, const EntryScaling &scaling = unscaled,
              uint8_t valueType = 0)
    {
        // LayerRecord is passed by value but writes through to the bytes it was built on, so the
        // caller's record sees these settings.
        layer.setDialogFlags(flags);
        layer.setDialogLength(length);
        // The address and the source index are reset on every call. A test that wants other ones
        // has to set them after open(), not before.
        layer.setDialogAddress(area);
        layer.setDialogSource(sourceIndex);
        layer.setDialogValueType(valueType);
        // The scaling sits in general-purpose object fields: the divisor in the second colour, the
        // decimal scale in the decimals field and the number of decimals allowed in the curve
        // count. Negative factors pass through the unsigned casts as two's complement, which the
        // rows with a negative divisor, offset or decimal scale need.
        const ObjectRecord source = *project.runtimeRecords().object(sourceIndex);
        source.setScale(uint32_t(scaling.multiplier));
        source.setColour2(uint32_t(scaling.divisor));
        source.setOffset(uint32_t(scaling.offset));
        source.setDecimals(uint32_t(scaling.decimalScale));
        source.setCurveCount(uint8_t(scaling.decimalsAllowed));
        // Beeps are counted from here, so the expected number in a row covers that row's keys
        // alone. The work area is left as it was, and callers that depend on its old value write
        // it themselves.
        sounds.clear();
    }

    // Each key through the engine the screen's edit context picks.
    void type(LayerRecord layer, const std::vector<uint16_t> &keys)
    {
        // The flags are read again for each key because the engines change them: the first key of
        // a replacing entry clears the replace flag, and the second key has to see that.
        for (const uint16_t key : keys)
            entry.enterKey(layer, entryEngineFor(layer.dialogFlags(), key), key);
    }
    void type(const std::vector<uint16_t> &keys) { type(screen, keys); }

    // Counts exact matches of the error tone's trace line; any other recorded sound is left out of
    // the number.
    size_t beeps() const { return size_t(std::count(sounds.events.begin(), sounds.events.end(), "tone 1000 200")); }

    void setText(const std::string &text)
    {
        // Clearing all 32 bytes first keeps the end of a longer earlier text from showing up
        // behind a shorter one. A text of 32 characters fills the area and leaves no terminating
        // NUL.
        std::memset(block.data() + area, 0, 32);
        std::memcpy(block.data() + area, text.data(), std::min<size_t>(text.size(), 32));
    }
    // The 32 bytes of the work area, trailing NULs dropped.
    std::string text() const
    {
        // The length is given explicitly because the area may hold 32 characters without a NUL,
        // and because NULs in the middle must stay visible, so that leftovers behind a shortened
        // text make a test fail.
        std::string bytes(reinterpret_cast<const char *>(block.data() + area), 32);
        // With nothing but NULs the search returns npos, and npos + 1 wraps to 0, which gives the
        // empty string.
        return bytes.substr(0, bytes.find_last_not_of('\0') + 1);
    }

    // Members are initialised in the order they are declared, so the recorder and the block have
    // to stay above the mixer, the project and the mixer above the entry, and the bytes above the
    // screen record that points into them.
    TraceRecorder sounds{TraceKind::sounds};
    SystemBlock block;
    ProjectTables project;
    SoundClass mixer{block, &sounds, {}};
    ValueEntry entry{block, project, mixer};
    std::array<uint8_t, layerRecordSize> layerBytes{};
    LayerRecord screen{layerBytes.data()};
};

// Editing and digit keys go first by mode, so a time with the float kind is still a time. Among
// combined kinds, float wins over hexadecimal, hexadecimal over signed and signed over text; with
// no kind bit set the entry is unsigned. Letters and symbols reach an engine just where text or
// hexadecimal entry is on. Codes 9, 24, 31 and 70 probe the edges of the two key ranges.
TEST(EntryEngineTest, KeysReachTheirEngineByEditModeAndEntryKind)
{
    const struct {
        uint32_t flags;
        uint16_t key;
        EntryEngine engine;
    } rows[] = {
        {0, digit(5), EntryEngine::unsignedScaled},
        {0x7020, digit(5), EntryEngine::unsignedScaled},        // the PIN pop-up
        {signedKind, sign, EntryEngine::signedScaled},
        {floatKind | hexKind | signedKind, point, EntryEngine::floatingPoint},
        {hexKind | signedKind, back, EntryEngine::hexadecimal},
        {signedKind | textKind, clear, EntryEngine::signedScaled},
        {textKind, digit(0), EntryEngine::text},
        {timeMode | floatKind, digit(1), EntryEngine::timeDate},
        {dateMode, back, EntryEngine::timeDate},
        {switchingTimeMode, point, EntryEngine::timeDate},
        {0x05000000 | textKind, digit(3), EntryEngine::dayCode},
        {hexMode | floatKind, digit(3), EntryEngine::hexadecimal},
        {0x03000000, digit(3), EntryEngine::unsignedScaled},   // other modes go by kind
        {textKind, letter('a'), EntryEngine::text},
        {textKind | hexKind, 69, EntryEngine::text},
        {hexKind, letter('f'), EntryEngine::hexadecimal},
        {hexMode, letter('z'), EntryEngine::hexadecimal},
        {floatKind, letter('a'), EntryEngine::none},
        {timeMode, letter('a'), EntryEngine::none},
        {textKind, 9, EntryEngine::none},
        {textKind, 24, EntryEngine::none},
        {textKind, 31, EntryEngine::none},
        {textKind, 70, EntryEngine::none},
    };
    for (const auto &row : rows)
        EXPECT_EQ(entryEngineFor(row.flags, row.key), row.engine) << std::hex << row.flags << " key " << std::dec
                                                                  << row.key;
}

// One row of the number tests. `before` and `after` are the raw 32-bit words in the work area, not
// the displayed numbers, so a signed row stores its values as two's complement.
struct NumberRow {
    const char *what;
    EntryScaling scaling;
    uint32_t flags;
    uint32_t length;
    uint32_t before;
    std::vector<uint16_t> keys;
    uint32_t after;
    size_t beeps;
};

TEST_F(ValueEntryTest, UnsignedScaledEntryTypesInDisplayUnits)
{
    // The divisor row shows raw * 2 * 3 + 5, since a negative divisor multiplies: a typed 59 is
    // stored as (59 - 5) / 6 = 9. With the scale of -100, raw 7 shows 700, a typed 0 makes it
    // 7000, and that is stored as 70. Appending 3 to 1.2 extends the whole part and drops the
    // decimal: 13.0, raw 1300.
    const NumberRow rows[] = {
        {"1.2 replaced by 3", tenths, opened, 4, 123, {digit(3)}, 300, 0},
        {"1.2 with a digit appended", tenths, restart, 4, 123, {digit(3)}, 1300, 0},
        {"a decimal after the point", tenths, opened, 4, 999, {digit(1), point, digit(5)}, 150, 0},
        {"a second decimal is refused", tenths, opened, 4, 0, {digit(1), point, digit(5), digit(6)}, 150, 1},
        {"backspace takes the decimal", tenths, opened, 4, 0, {digit(1), point, digit(5), back, digit(7)}, 170, 0},
        {"backspaces take decimal, point and digit", tenths, opened, 4, 0,
         {digit(1), point, digit(5), back, back, back}, 0, 0},
        {"backspace with no digit", tenths, opened, 4, 0, {back}, 0, 1},
        {"a digit past the length", unscaled, opened, 3, 0, {digit(1), digit(2), digit(3), digit(4)}, 123, 1},
        {"two decimals of a hundredths scale", {1, 1, 0, 100, 2}, opened, 5, 0,
         {digit(2), point, digit(0), digit(5)}, 205, 0},
        {"offset and a divisor that multiplies", {2, -3, 5, 0, 0}, opened, 5, 0, {digit(5), digit(9)}, 9, 0},
        {"a decimal scale that multiplies", {1, 1, 0, -100, 0}, restart, 5, 7, {digit(0)}, 70, 0},
        {"a PIN is typed unscaled", tenths, 0x7020, 5, 0, {digit(4), digit(7), digit(1), digit(1)}, 4711, 0},
        {"no sign key", tenths, restart, 4, 123, {sign}, 123, 0},
        {"clear", tenths, restart, 4, 123, {clear}, 0, 0},
        {"a zero multiplier stores 0", {0, 1, 0, 0, 0}, opened, 4, 77, {digit(5)}, 0, 0},
    };
    for (const NumberRow &row : rows) {
        open(screen, row.flags, row.length, row.scaling);
        // Written after open(), which does not touch the work area; otherwise the row would start
        // from the result of the one before.
        block.setU32(area, row.before);
        type(row.keys);
        EXPECT_EQ(block.u32(area), row.after) << row.what;
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }
}

// A value such as -0.5 has a whole part of 0, which cannot carry a minus sign. Raw -5 followed by
// a 7 must still become -7.0, raw -70, so the sign has to be kept separately from the digits.
TEST_F(ValueEntryTest, SignedScaledEntryKeepsTheSignApart)
{
    const auto raw = [](int32_t value) { return uint32_t(value); };
    // Raw -125 with a divisor of 10 shows -12; backspace leaves -1, stored as -10. Rounding down
    // instead would show -13. With the offset of -40, a typed 5 turned to -5 is stored as -5 + 40
    // = 35.
    const NumberRow rows[] = {
        {"-1.5 by the sign key", oneDecimal, opened | signedKind, 4, 0, {digit(1), point, digit(5), sign}, raw(-15), 0},
        {"a digit appended to -12", unscaled, restart | signedKind, 5, raw(-12), {digit(3)}, raw(-123), 0},
        {"-0.5 keeps its sign as its whole part grows", oneDecimal, restart | signedKind, 4, raw(-5), {digit(7)},
         raw(-70), 0},
        {"-0.5 turned", oneDecimal, restart | signedKind, 4, raw(-5), {sign}, 5, 0},
        {"backspace on -123", unscaled, restart | signedKind, 5, raw(-123), {back}, raw(-12), 0},
        {"-125 in tenths truncates toward zero", {1, 10, 0, 0, 0}, restart | signedKind, 5, raw(-125), {back},
         raw(-10), 0},
        {"a negative offset", {1, 1, -40, 0, 0}, opened | signedKind, 5, 0, {digit(5), sign}, 35, 0},
        {"the length counts digits, not the sign", unscaled, opened | signedKind, 2, 0,
         {digit(1), sign, digit(2), digit(3)}, raw(-12), 1},
    };
    for (const NumberRow &row : rows) {
        open(screen, row.flags, row.length, row.scaling);
        block.setU32(area, row.before);
        type(row.keys);
        // Compared as signed numbers so that a failure prints -15 rather than a large unsigned
        // value.
        EXPECT_EQ(int32_t(block.u32(area)), int32_t(row.after)) << row.what;
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }
}

TEST_F(ValueEntryTest, FloatEntryAddsDecimalsAndBackspacesThemAway)
{
    const std::vector<uint16_t> typed = {digit(1), point, digit(2), digit(5)};
    // Builds a key list that starts with 1.25 and goes on with `more`; `typed` itself stays
    // unchanged for the other rows.
    const auto then = [&](std::vector<uint16_t> more) {
        std::vector<uint16_t> keys = typed;
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    // Decimals and the point are taken back one key at a time: 1.25, 1.2, 1, then the point
    // itself, after which a 7 extends the whole part to 17. A restart on 123.5 goes by the whole
    // part: its three digits fill a length of 3, so a 4 is refused and the value keeps its .5,
    // while backspace drops the decimal and leaves 12.
    const struct {
        const char *what;
        uint32_t flags;
        uint32_t length, decimalsAllowed;
        float before;
        std::vector<uint16_t> keys;
        float after;
        size_t beeps;
    } rows[] = {
        {"1.25", opened, 5, 2, 7.0f, typed, 1.25f, 0},
        {"1.25, back: 1.2", opened, 5, 2, 7.0f, then({back}), 1.2f, 0},
        {"1.25, back twice: 1", opened, 5, 2, 7.0f, then({back, back}), 1.0f, 0},
        {"1.25, back three times: the point goes too", opened, 5, 2, 7.0f, then({back, back, back, digit(7)}), 17.0f,
         0},
        {"1.25, back four times: 0", opened, 5, 2, 7.0f, then({back, back, back, back}), 0.0f, 0},
        {"no third decimal", opened, 5, 2, 7.0f, then({digit(6)}), 1.25f, 1},
        {"0.70 loses only its 0", opened, 5, 2, 7.0f, {point, digit(7), digit(0), back}, 0.7f, 0},
        {"negative", opened, 5, 1, 7.0f, {digit(3), sign, point, digit(5)}, -3.5f, 0},
        {"a digit past the length", opened, 2, 0, 7.0f, {digit(1), digit(2), digit(3)}, 12.0f, 1},
        {"restart counts the digits of 123.5", restart, 3, 1, 123.5f, {digit(4)}, 123.5f, 1},
        {"restart, backspace: 12", restart, 3, 1, 123.5f, {back}, 12.0f, 0},
        {"a point and a decimal after 2", restart, 3, 1, 2.0f, {point, digit(5), sign}, -2.5f, 0},
    };
    for (const auto &row : rows) {
        open(screen, row.flags | floatKind, row.length, {1, 1, 0, 0, row.decimalsAllowed});
        block.setU32(area, bitsFromFloat(row.before));
        type(row.keys);
        // An exact comparison, without tolerance: 1.25 after a backspace must be the same float as
        // the literal 1.2f, so an engine that lets rounding errors build up fails here.
        EXPECT_EQ(floatFromBits(block.u32(area)), row.after) << row.what;
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }
}

TEST_F(ValueEntryTest, HexadecimalEntryShiftsInDigitsAndLetters)
{
    // Each accepted digit moves the value four bits up and fills the low ones, so 0x12 and a 3
    // give 0x123. A backspace with no digit typed beeps and leaves 0x12 in place even though the
    // replace flag is set, and the keys that mean nothing in hexadecimal leave it too, but
    // silently.
    const NumberRow rows[] = {
        {"four digits, a fifth refused", unscaled, opened | hexKind, 4, 0x55,
         {letter('a'), digit(1), letter('f'), digit(9), digit(2)}, 0xA1F9, 1},
        {"mode 9 takes letters without the kind", unscaled, hexMode | opened, 8, 0,
         {letter('f'), letter('f'), digit(0)}, 0xFF0, 0},
        {"backspace", unscaled, opened | hexKind, 8, 0, {letter('a'), letter('b'), back}, 0xA, 0},
        {"clear", unscaled, opened | hexKind, 8, 0, {letter('a'), clear}, 0, 0},
        {"backspace with no digit", unscaled, opened | hexKind, 8, 0x12, {back}, 0x12, 1},
        {"without replace the value goes on", unscaled, restart | hexKind, 8, 0x12, {digit(3)}, 0x123, 0},
        {"letters past F, point and sign do nothing", unscaled, opened | hexKind, 8, 0x12,
         {letter('g'), letter('z'), point, sign}, 0x12, 0},
    };
    for (const NumberRow &row : rows) {
        open(screen, row.flags, row.length, row.scaling);
        block.setU32(area, row.before);
        type(row.keys);
        EXPECT_EQ(block.u32(area), row.after) << row.what;
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }
}

// With the value type hexArray the work area is a byte string, and digits go in from the left
// instead of shifting a number. The length counts digits, two to a byte.
TEST_F(ValueEntryTest, HexadecimalByteStringsFillHighHalvesFirst)
{
    const std::vector<uint16_t> a1f92 = {letter('a'), digit(1), letter('f'), digit(9), digit(2)};
    // After A1F92 the fifth digit stands alone in the high half of the third byte, giving 0x20; a
    // following 3 completes it to 0x23. The area holds 32 bytes, so even with a length of 200 the
    // 65th digit is refused.
    const struct {
        const char *what;
        uint32_t length;
        std::vector<uint16_t> keys;
        std::string after;
        size_t beeps;
    } rows[] = {
        {"A1F92 over old bytes", 6, a1f92, "\xA1\xF9\x20", 0},
        {"a sixth digit, a seventh refused", 6, {letter('a'), digit(1), letter('f'), digit(9), digit(2), digit(3), digit(4)},
         "\xA1\xF9\x23", 1},
        {"backspace clears one half", 6, {letter('a'), digit(1), letter('f'), back}, "\xA1", 0},
        {"clear", 6, {letter('a'), digit(1), clear}, "", 0},
        {"at most 32 bytes", 200, std::vector<uint16_t>(65, digit(1)), std::string(32, '\x11'), 1},
    };
    for (const auto &row : rows) {
        open(screen, opened | hexKind, row.length, unscaled, ValueType::hexArray);
        // The old bytes are all non-zero, so any byte the first key fails to clear shows up in the
        // result.
        setText(std::string(32, '\xEE'));
        type(row.keys);
        EXPECT_EQ(text(), row.after) << row.what;
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }
}

TEST_F(ValueEntryTest, TextEntryTypesTheKeyboardsCharacters)
{
    std::vector<uint16_t> symbols, digits, letters33;
    for (int k = 0; k < 11; ++k)
        symbols.push_back(symbol(k));
    for (int k = 0; k < 10; ++k)
        digits.push_back(digit(k));
    // One letter more than the 32 characters the work area holds, running from 'a' to 'z' and on
    // to 'g'; that last letter is the one refused.
    for (int k = 0; k < 33; ++k)
        letters33.push_back(letter(char('a' + k % 26)));
    // Letters may fill the whole length, but a symbol needs one more place free: at length 3, "bc"
    // accepts a further letter and refuses a symbol. That is why the rows typing all 11 symbols
    // need a length of 12.
    const struct {
        const char *what;
        bool shifted;
        uint32_t flags, length;
        std::string before;
        std::vector<uint16_t> keys;
        std::string after;
        size_t beeps;
    } rows[] = {
        {"shifted 0 and a", true, opened, 10, "old", {digit(0), letter('a')}, "=A", 0},
        {"unshifted", false, opened, 10, "", {digit(0), letter('a'), letter('z'), symbol(0)}, "0az\xE4", 0},
        {"the shifted digit row", true, opened, 12, "", digits, "=!\"@$%&/()", 0},
        {"the symbol row", false, opened, 12, "", symbols, "\xE4\xF6\xFC<,.-+#\\|", 0},
        {"the shifted symbol row", true, opened, 12, "", symbols, "\xC4\xD6\xDC>;:_*'?^", 0},
        {"point, sign and key 69 are spaces", false, opened, 12, "", {point, sign, 69}, "   ", 0},
        {"a letter past the length", false, opened, 3, "", {letter('b'), letter('c'), letter('d'), letter('e')},
         "bcd", 1},
        {"a symbol leaves the last place free", false, opened, 3, "", {letter('b'), letter('c'), symbol(3)}, "bc", 1},
        {"without replace it appends", false, restart, 10, "xyz", {letter('a')}, "xyza", 0},
        {"replace clears once", false, opened, 10, "xyz", {letter('a'), letter('b')}, "ab", 0},
        {"backspace", false, restart, 10, "abc", {back}, "ab", 0},
        {"backspace on nothing", false, opened, 10, "", {back}, "", 1},
        {"a backspace uses up the replace flag", false, opened, 10, "abc", {back, letter('d')}, "abd", 0},
        {"clear", false, restart, 10, "abc", {clear}, "", 0},
        {"a length above 32 acts as 32", false, opened, 40, "", letters33, "abcdefghijklmnopqrstuvwxyzabcdef", 1},
        {"a full text loses its last character", false, restart, 40, std::string(32, 'q'), {back},
         std::string(31, 'q'), 0},
    };
    for (const auto &row : rows) {
        open(screen, row.flags | textKind, row.length);
        block.setU32(SystemAddress::keyboardState, row.shifted ? 0x02 : 0x01);
        setText(row.before);
        type(row.keys);
        EXPECT_EQ(text(), row.after) << row.what;
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }

    // Backspace clears everything after the character it removes.
    open(screen, restart | textKind, 10);
    // The explicit size of 5 is needed because a string built from the bare literal would stop at
    // the NUL and lose the "zz" the check is about.
    setText(std::string("ab\0zz", 5));
    type({back});
    EXPECT_EQ(text(), "a");
}

// Times are stored as 0xHHMM and dates as 0xDDMMYYYY, one decimal digit to four bits. The value
// type (16 day first, 17 year first, 18 month first) changes the order of typing, not the layout:
// all three orders end in 0x31122099.
TEST_F(ValueEntryTest, TimesAndDatesAreCheckedDigitByDigit)
{
    const std::vector<uint16_t> dmy = {digit(3), digit(1), digit(1), digit(2), digit(2), digit(0), digit(9), digit(9)};
    // Numbers below 10 become digit keys; larger ones are taken as finished key codes, which lets
    // a list mix digits with point, sign, back and clear.
    const auto keys = [](std::initializer_list<int> digits) {
        std::vector<uint16_t> codes;
        for (const int k : digits)
            codes.push_back(k < 10 ? digit(k) : uint16_t(k));
        return codes;
    };
    // The leading 4 cannot start a day. It beeps without using up a position, so the eight digits
    // after it still make a whole date.
    std::vector<uint16_t> dmyAfterFour = {digit(4)};
    dmyAfterFour.insert(dmyAfterFour.end(), dmy.begin(), dmy.end());
    std::vector<uint16_t> dmyAndMore = dmyAfterFour;
    dmyAndMore.push_back(digit(5));
    // The first key clears the old value through the replace flag even when the key itself is
    // refused, hence 0 after a first 4. A ninth digit is dropped without a beep. In the switching
    // time mode the point stores 0xFF for the hours or the minutes, and one backspace removes that
    // byte whole; the clock time ignores point and sign.
    const struct {
        const char *what;
        uint32_t mode;
        uint8_t valueType;
        uint32_t before;
        std::vector<uint16_t> keys;
        uint32_t after;
        size_t beeps;
    } rows[] = {
        {"a first 4 is refused and clears the date", dateMode, 16, 0x14122026, {digit(4)}, 0, 1},
        {"then 31.12.2099", dateMode, 16, 0x14122026, dmyAfterFour, 0x31122099, 1},
        {"a ninth digit is ignored", dateMode, 16, 0, dmyAndMore, 0x31122099, 1},
        {"32 is refused", dateMode, 16, 0, keys({3, 2}), 0x30000000, 1},
        {"31.13 is refused", dateMode, 16, 0, keys({3, 1, 1, 3}), 0x31100000, 1},
        {"year first: 2099-12-31", dateMode, 17, 0, keys({2, 0, 9, 9, 1, 2, 3, 1}), 0x31122099, 0},
        {"year first refuses a 3", dateMode, 17, 0x01012000, keys({3}), 0, 1},
        {"month first: 12-31-2099", dateMode, 18, 0, keys({1, 2, 3, 1, 2, 0, 9, 9}), 0x31122099, 0},
        {"month first refuses 13", dateMode, 18, 0, keys({1, 3}), 0x00100000, 1},
        {"date backspaces", dateMode, 16, 0, keys({3, 1, 1, back, back, 0, 5}), 0x30500000, 0},
        {"23:59", timeMode, 15, 0, keys({2, 3, 5, 9}), 0x2359, 0},
        {"24 is refused", timeMode, 15, 0, keys({2, 4}), 0x2000, 1},
        {"a first 3 is refused and clears the time", timeMode, 15, 0x1230, keys({3}), 0, 1},
        {"minutes above 59 wait for OK", timeMode, 15, 0, keys({1, 9, 7}), 0x1970, 0},
        {"time backspace", timeMode, 15, 0, keys({2, 3, 5, back, 4}), 0x2340, 0},
        {"clear starts at the hour tens", timeMode, 15, 0, keys({2, 3, clear, 1}), 0x1000, 0},
        {"no none value for the clock", timeMode, 15, 0, keys({2, point, sign}), 0x2000, 0},
        {"none for the hours", switchingTimeMode, 15, 0x0815, keys({point, 3}), 0xFF30, 0},
        {"none for the minutes", switchingTimeMode, 15, 0, keys({1, 2, point}), 0x12FF, 0},
        {"none for both", switchingTimeMode, 15, 0, keys({point, 3, point}), 0xFFFF, 0},
        {"backspace takes a none byte whole", switchingTimeMode, 15, 0, keys({point, back, 2}), 0x2000, 0},
        {"backspace takes none minutes whole", switchingTimeMode, 15, 0, keys({1, 2, point, back, 3}), 0x1230, 0},
        {"every hour at minute 05", switchingTimeMode, 15, 0, keys({point, 0, 5}), 0xFF05, 0},
        {"every hour at minute 00", switchingTimeMode, 15, 0x0815, keys({point, 0, 0}), 0xFF00, 0},
    };
    for (const auto &row : rows) {
        // The length of 0 is deliberate: it would refuse any digit of a number, but times and
        // dates have a fixed number of places and take their digits regardless.
        open(screen, row.mode | opened, 0, unscaled, row.valueType);
        block.setU32(area, row.before);
        type(row.keys);
        EXPECT_EQ(block.u32(area), row.after) << row.what << std::hex << ": " << block.u32(area);
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }
}

TEST_F(ValueEntryTest, EachEngineClearsItsEditFlags)
{
    // The number engines clear both restart and replace, even when the key is refused or does
    // nothing. Text and time entry clear replace and keep restart. The mode and kind bits have to
    // survive, because the next key is routed by them.
    const struct {
        const char *what;
        uint32_t flags, length;
        uint16_t key;
        uint32_t after;
        size_t beeps;
    } rows[] = {
        {"a digit", opened, 4, digit(1), 0, 0},
        {"a refused digit", opened, 0, digit(1), 0, 1},
        {"the sign key of an unsigned entry", opened, 4, sign, 0, 0},
        {"hexadecimal", opened | hexKind, 4, letter('a'), hexKind, 0},
        {"a letter past F", opened | hexKind, 4, letter('g'), hexKind, 0},
        {"floating point", opened | floatKind, 4, point, floatKind, 0},
        {"the keyboard keeps the restart flag", opened | textKind, 4, letter('a'), restart | textKind, 0},
        {"so does the time", timeMode | opened, 4, digit(1), timeMode | restart, 0},
        {"a refused first hour digit", timeMode | opened, 4, digit(3), timeMode | restart, 1},
        {"the point of a clock time", timeMode | opened, 4, point, timeMode | restart, 0},
        {"the point of a date", dateMode | opened, 4, point, dateMode | restart, 0},
    };
    for (const auto &row : rows) {
        open(screen, row.flags, row.length);
        type({row.key});
        EXPECT_EQ(screen.dialogFlags(), row.after) << row.what;
        EXPECT_EQ(beeps(), row.beeps) << row.what;
    }
}

TEST_F(ValueEntryTest, DigitCountsLastFromOneInputScreenToTheNext)
{
    open(screen, opened, 3);
    type({digit(1), digit(2)});
    // Stops the test on failure, since the rest depends on two digits having been counted.
    ASSERT_EQ(block.u32(area), 12u);

    // A second screen opened without the restart flag goes on counting.
    std::array<uint8_t, layerRecordSize> otherBytes{};
    // A separate record on its own bytes, while `entry` stays the same: the count belongs to the
    // ValueEntry, not to the screen.
    const LayerRecord other(otherBytes.data());
    open(other, 0, 3);
    // Four bytes on, so that the second number does not overlap the first.
    other.setDialogAddress(area + 4);
    block.setU32(area + 4, 40);
    // Two digits were counted on the first screen, so this one is the third and still fits the
    // length of 3; the 4 typed below would be the fourth.
    type(other, {digit(3)});
    EXPECT_EQ(block.u32(area + 4), 403u);
    EXPECT_EQ(beeps(), 0u);
    type(other, {digit(4)});
    EXPECT_EQ(block.u32(area + 4), 403u) << "the third digit was the last";
    EXPECT_EQ(beeps(), 1u);
}

TEST_F(ValueEntryTest, AWorkAreaPastTheBlockTakesNoKeys)
{
    // Numbers and times need four bytes, texts and byte strings 32, and each address leaves too
    // few. 0xFFFFFFFE + 4 wraps to 2 in 32 bits, so a bounds check that simply adds the size would
    // let it through.
    const struct {
        const char *what;
        uint32_t flags;
        uint8_t valueType;
        uint32_t address;
    } rows[] = {
        {"a number at the last three bytes", opened, 0, SystemBlock::size - 3},
        {"a number that would wrap", opened, 0, 0xFFFFFFFE},
        {"a time", timeMode | opened, 15, SystemBlock::size - 2},
        {"a text of 31 bytes", opened | textKind, 0, SystemBlock::size - 31},
        {"a byte string of 31 bytes", opened | hexKind, ValueType::hexArray, SystemBlock::size - 31},
    };
    // 64 bytes reach back beyond the earliest address inside the block, 31 bytes before its end,
    // so a stray write on either side of that address is noticed.
    std::vector<uint8_t> tail(64, 0x77);
    for (const auto &row : rows) {
        std::memcpy(block.data() + SystemBlock::size - tail.size(), tail.data(), tail.size());
        open(screen, row.flags, 8, unscaled, row.valueType);
        screen.setDialogAddress(row.address);
        type({digit(1), clear, back});
        EXPECT_EQ(std::memcmp(block.data() + SystemBlock::size - tail.size(), tail.data(), tail.size()), 0) << row.what;
        // Keys for such an area must be dropped before the edit flags are cleared; unchanged flags
        // and the missing beeps show that no engine got as far as handling them.
        EXPECT_EQ(screen.dialogFlags(), row.flags) << row.what;
        EXPECT_EQ(beeps(), 0u) << row.what;
    }
}

TEST_F(ValueEntryTest, AnOpeningObjectPastTheTableShowsTheValueUnscaled)
{
    open(screen, opened, 5, tenths);
    // With the tenths of object 1 the same keys would store 4200; without an opening object 42
    // goes in as typed.
    screen.setDialogSource(2);   // the table has objects 0 and 1
    type({digit(4), digit(2)});
    EXPECT_EQ(block.u32(area), 42u);

    open(screen, opened | floatKind, 5, {1, 1, 0, 0, 2});
    // Object 1 allows two decimals, but the largest possible index finds no object, so none are
    // allowed and the 2 does not reach the value.
    screen.setDialogSource(0xFFFFFFFF);
    type({digit(4), point, digit(2)});   // no decimals allowed without it
    EXPECT_EQ(floatFromBits(block.u32(area)), 4.0f);
    EXPECT_EQ(beeps(), 1u);
}

} // namespace
} // namespace vela
