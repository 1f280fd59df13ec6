#include "touch/TimeDateEntry.h"

#include "data/ValueTypes.h"
#include "touch/EditContext.h"

#include <algorithm>

namespace vela {
namespace {

constexpr int32_t dateTop = 7;       // the first half-byte of a date
constexpr int32_t timeTop = 3;       // the hour tens
constexpr uint32_t lastTime = 0x2359;
// Hours none, then any minute digits: "**:00" and "**:05" (every hour at that
// minute) are switching times a project needs, so minute tens 0 is taken.
constexpr uint32_t firstNoneTime = 0xFF00;
constexpr uint32_t noneByte = 0xFF;

// The last date each layout accepts while it is typed (the display order).
uint32_t lastDate(int valueType)
{
    switch (valueType) {
    case ValueType::bcdDateYmd: return 0x20991231;
    case ValueType::bcdDateMdy: return 0x12312099;
    default: return 0x31122099;
    }
}

// A stored date (day, month, year from the high byte down) in the order its
// layout shows it, and back.
uint32_t inDisplayOrder(uint32_t stored, int valueType)
{
    const uint32_t day = stored >> 24, month = (stored >> 16) & 0xFF, year = stored & 0xFFFF;
    switch (valueType) {
    case ValueType::bcdDateYmd: return year << 16 | month << 8 | day;
    case ValueType::bcdDateMdy: return month << 24 | day << 16 | year;
    default: return stored;
    }
}

uint32_t inStoredOrder(uint32_t shown, int valueType)
{
    switch (valueType) {
    case ValueType::bcdDateYmd: return (shown & 0xFF) << 24 | ((shown >> 8) & 0xFF) << 16 | shown >> 16;
    case ValueType::bcdDateMdy: return ((shown >> 16) & 0xFF) << 24 | (shown >> 24) << 16 | (shown & 0xFFFF);
    default: return shown;
    }
}

uint32_t withHalfByte(uint32_t value, int32_t position, uint32_t digit)
{
    const int shift = 4 * position;
    return (value & ~(0xFu << shift)) | digit << shift;
}

bool timeFits(uint32_t value)
{
    const uint32_t time = value & 0xFFFF;   // minutes above 59 wait for the commit
    return time <= lastTime || time >= firstNoneTime;
}

} // namespace

KeyResult TimeDateEntry::key(const EntryKey &key, uint32_t mode, int valueType, uint32_t &value)
{
    const bool isDate = mode == EditMode::date;
    digitPosition = std::min(digitPosition, isDate ? dateTop : timeTop);   // a position left by a date
    uint32_t shown = isDate ? inDisplayOrder(value, valueType) : value;
    KeyResult result = KeyResult::ignored;
    if (isDigitKey(key.code))
        result = digit(key, isDate, valueType, shown);
    else if (key.code == EntryKeyCode::backspace)
        result = backspace(isDate, shown);
    else if (key.code == EntryKeyCode::clear) {
        shown = 0;
        digitPosition = isDate ? dateTop : timeTop;
        result = KeyResult::accepted;
    } else if (key.code == EntryKeyCode::point && mode == EditMode::switchingTime) {
        result = noneValue(key, shown);
    }
    if (result != KeyResult::ignored)
        value = isDate ? inStoredOrder(shown, valueType) : shown;
    return result;
}

// The first digit starts a new value, or clears it when it cannot begin one.
KeyResult TimeDateEntry::digit(const EntryKey &key, bool isDate, int valueType, uint32_t &shown)
{
    const uint32_t k = uint32_t(digitOf(key.code));
    const int32_t top = isDate ? dateTop : timeTop;
    if (key.replace) {
        const uint32_t first = k << (4 * top);
        const bool fits = isDate ? first <= lastDate(valueType) : k <= 2;
        shown = fits ? first : 0;
        digitPosition = fits ? top - 1 : top;
        return fits ? KeyResult::accepted : KeyResult::rejected;
    }
    if (digitPosition < 0)
        return KeyResult::ignored;
    const uint32_t next = withHalfByte(shown, digitPosition, k);
    if (isDate ? next > lastDate(valueType) : !timeFits(next))
        return KeyResult::rejected;
    shown = next;
    --digitPosition;
    return KeyResult::accepted;
}

// Clears the last half-byte entered; an hour or minute byte that holds the
// none value goes as a whole.
KeyResult TimeDateEntry::backspace(bool isDate, uint32_t &shown)
{
    const int32_t position = std::min(digitPosition + 1, isDate ? dateTop : timeTop);
    const int byteShift = position >= 2 ? 8 : 0;
    if (!isDate && ((shown >> byteShift) & 0xFF) == noneByte) {
        shown &= ~(noneByte << byteShift);
        digitPosition = byteShift / 4 + 1;
        return KeyResult::accepted;
    }
    shown = withHalfByte(shown, position, 0);
    digitPosition = position;
    return KeyResult::accepted;
}

// The none value of a switching time: the hours while they are open, else
// the minutes.
KeyResult TimeDateEntry::noneValue(const EntryKey &key, uint32_t &shown)
{
    if (key.replace) {
        shown = 0;
        digitPosition = timeTop;
    }
    if (digitPosition >= 2) {
        shown = (shown & ~0xFF00u) | noneByte << 8;
        digitPosition = 1;
    } else if (digitPosition >= 0) {
        shown = (shown & ~0xFFu) | noneByte;
        digitPosition = -1;
    } else {
        return KeyResult::ignored;
    }
    return KeyResult::accepted;
}

} // namespace vela
