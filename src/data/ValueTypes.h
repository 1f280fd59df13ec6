// Value type codes: how a value reference's bytes in the system block are
// read. One table for the typed reads and writes of the system block, value
// formatting, conditions, value operations, scripts, level bars, sliders and
// the tools; where these read a code differently, the difference is a column.
#pragma once

#include <cstdint>
#include <cstring>

namespace vela {

namespace ValueType {
constexpr int none = 0;
constexpr int singleBit = 1;       // byte address + bit / 8, bit bit % 8
constexpr int unsigned8 = 2;
constexpr int signed8 = 3;
constexpr int unsigned16 = 4;
constexpr int signed16 = 5;
constexpr int unsigned32 = 6;
constexpr int signed32 = 7;
constexpr int float32 = 8;         // IEEE-754 single-precision bits
constexpr int hex8 = 9;
constexpr int hex16 = 10;
constexpr int hex32 = 11;
constexpr int hexArray = 12;       // a byte run, its length from the object
constexpr int text = 13;           // a zero-ended byte text
constexpr int systemText = 14;     // objects only: a system text by code
constexpr int bcdTime = 15;        // hours in bits 8..15, minutes in bits 0..7
constexpr int bcdDateDmy = 16;     // day bits 24..31, month 16..23, year 0..15
constexpr int bcdDateYmd = 17;
constexpr int bcdDateMdy = 18;
constexpr int signed8Alt = 32;     // as signed8
constexpr int unsigned8Alt = 34;   // an unsigned byte, shown unscaled
constexpr int maskedNumber = 36;   // a 32-bit word shown masked
} // namespace ValueType

// How the number of a type code is stored, and which units read it.
struct ValueTypeInfo {
    uint8_t width = 0;         // bytes of the number: 1, 2 or 4; 0 when the code has no number
    bool isSigned = false;     // sign-extended when read
    bool typedAccess = false;  // read and written by SystemBlock::readValue and writeValue
    bool isScaled = false;     // value displays apply scale, divisor, offset and decimals
    // An operand of conditions, value operations and value-change triggers,
    // read by its width (a bit as a bit). Conditions and value operations
    // take any other code as 0, a trigger as a 32-bit word.
    bool isOperand = false;
    // An operand kind of script commands, read and written by its width;
    // other kinds read as 0 and store nothing.
    bool isScriptOperand = false;
    // Bytes that a level bar reads (unaligned) and a slider writes: a bit
    // and the byte codes 1, the 16-bit codes 2, every other code 4.
    uint8_t levelWidth = 4;
};

// The row of `type`; codes without one (0, runs, texts, unknown codes) give
// width 0, are nobody's operand and have level width 4.
constexpr ValueTypeInfo valueTypeInfo(int type)
{
    using namespace ValueType;
    //                                      width signed typed scaled operand script level
    switch (type) {
    case singleBit:    return ValueTypeInfo{0, false, false, false, true,  true,  1};
    case unsigned8:    return ValueTypeInfo{1, false, true,  true,  true,  true,  1};
    case signed8:      return ValueTypeInfo{1, true,  true,  true,  true,  true,  1};
    case unsigned16:   return ValueTypeInfo{2, false, true,  true,  true,  true,  2};
    case signed16:     return ValueTypeInfo{2, true,  true,  true,  true,  true,  2};
    case unsigned32:   return ValueTypeInfo{4, false, true,  true,  true,  true,  4};
    case signed32:     return ValueTypeInfo{4, true,  true,  true,  true,  true,  4};
    case float32:      return ValueTypeInfo{4, false, true,  false, true,  true,  4};
    case hex8:         return ValueTypeInfo{1, false, true,  false, true,  true,  1};
    case hex16:        return ValueTypeInfo{2, false, true,  false, true,  true,  2};
    case hex32:        return ValueTypeInfo{4, false, true,  false, true,  true,  4};
    case bcdTime:      return ValueTypeInfo{2, false, false, false, false, false, 4};
    case bcdDateDmy:   return ValueTypeInfo{4, false, false, false, false, false, 4};
    case bcdDateYmd:   return ValueTypeInfo{4, false, false, false, false, false, 4};
    case bcdDateMdy:   return ValueTypeInfo{4, false, false, false, false, false, 4};
    case signed8Alt:   return ValueTypeInfo{1, true,  true,  true,  true,  false, 4};
    case unsigned8Alt: return ValueTypeInfo{1, false, true,  false, false, false, 4};
    case maskedNumber: return ValueTypeInfo{4, false, false, false, false, false, 4};
    default:           return ValueTypeInfo{};
    }
}

// The number `raw` (its low `info.width` bytes) as a 32-bit value,
// sign-extended for the signed types.
constexpr uint32_t extendValue(uint32_t raw, ValueTypeInfo info)
{
    if (info.width == 0 || info.width >= 4)
        return raw;
    const uint32_t bits = 8u * info.width;
    const uint32_t low = raw & ((1u << bits) - 1);
    if (!info.isSigned)
        return low;
    const uint32_t signBit = 1u << (bits - 1);
    return (low ^ signBit) - signBit;
}

// The float whose IEEE-754 single-precision bits are `bits` (value type 8),
// and back.
inline float floatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint32_t bitsFromFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace vela
