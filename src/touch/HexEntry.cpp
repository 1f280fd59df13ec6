/*
 * Turns key codes into hexadecimal digits and keeps one digit count for two kinds of work area, a
 * 32-bit number and a byte string. The count limits the entry and, for byte strings, is also the
 * position of the next half-byte. A rejected or ignored key leaves the caller's value untouched,
 * though restart may already have reset the count.
 */
#include "touch/HexEntry.h"

#include <algorithm>

namespace vela {
namespace {

constexpr int32_t byteStringDigits = 2 * int32_t(std::tuple_size_v<EntryBytes>);

// The digit of a key, or -1 for a key that is not one.
int hexDigitOf(uint16_t code)
{
    if (isDigitKey(code))
        return digitOf(code);
    if (code >= EntryKeyCode::letterA && code <= EntryKeyCode::letterF)
        return 10 + code - EntryKeyCode::letterA;
    return -1;
}

// Half-byte `position` of a byte string: even positions are high halves.
void setHalfByte(EntryBytes &bytes, int32_t position, int digit)
{
    uint8_t &byte = bytes[size_t(position / 2)];
    // Position 4 is the high half of byte 2 and position 5 its low half; the mask keeps the other
    // half as it was.
    byte = position % 2 == 0 ? uint8_t((byte & 0x0F) | (digit << 4)) : uint8_t((byte & 0xF0) | digit);
}

} // namespace

KeyResult HexEntry::key(const EntryKey &key, uint32_t &value)
{
    if (key.restart)
        hexDigits = 0;
    const int digit = hexDigitOf(key.code);
    if (digit >= 0) {
        // Replacing counts from 0, so a full field still takes the digit as its first one.
        const int32_t entered = key.replace ? 0 : hexDigits;
        if (entered >= int64_t(key.maxLength))
            return KeyResult::rejected;
        // With 0x1A held, key 5 gives 0x1A0 + 5 = 0x1A5.
        value = (key.replace ? 0 : value) * 16 + uint32_t(digit);
        hexDigits = entered + 1;
        return KeyResult::accepted;
    }
    switch (key.code) {
    case EntryKeyCode::clear:
        value = 0;
        hexDigits = 0;
        return KeyResult::accepted;
    case EntryKeyCode::backspace:
        if (hexDigits <= 0)
            return KeyResult::rejected;
        value /= 16;
        --hexDigits;
        return KeyResult::accepted;
    default:
        return KeyResult::ignored;
    }
}

KeyResult HexEntry::key(const EntryKey &key, EntryBytes &bytes)
{
    if (key.restart)
        hexDigits = 0;
    hexDigits = std::min(hexDigits, byteStringDigits);   // a count left by a longer 32-bit entry
    const int digit = hexDigitOf(key.code);
    if (digit >= 0) {
        const int32_t entered = key.replace ? 0 : hexDigits;
        if (entered >= std::min(int64_t(key.maxLength), int64_t(byteStringDigits)))
            return KeyResult::rejected;
        if (key.replace)
            bytes.fill(0);
        setHalfByte(bytes, entered, digit);
        hexDigits = entered + 1;
        return KeyResult::accepted;
    }
    switch (key.code) {
    case EntryKeyCode::clear:
        bytes.fill(0);
        hexDigits = 0;
        return KeyResult::accepted;
    case EntryKeyCode::backspace:
        if (hexDigits <= 0)
            return KeyResult::rejected;
        // The count is the next free position, so it steps back first: with 3 digits entered,
        // position 2 is cleared.
        --hexDigits;
        setHalfByte(bytes, hexDigits, 0);
        return KeyResult::accepted;
    default:
        return KeyResult::ignored;
    }
}

} // namespace vela
