#include "data/ValueOperation.h"

#include <cmath>
#include <limits>

namespace vela {
namespace {

// How the 32 bits of a value count in the computation.
enum class NumberKind { none, unsignedInt, signedInt, floating };

struct Number {
    uint32_t bits = 0;
    NumberKind kind = NumberKind::unsignedInt;
};

NumberKind kindOf(int type)
{
    const ValueTypeInfo info = valueTypeInfo(type);
    if (!info.isOperand)
        return NumberKind::none;
    if (type == ValueType::float32)
        return NumberKind::floating;
    return info.isSigned ? NumberKind::signedInt : NumberKind::unsignedInt;
}

// A variable; types without a number read as an unsigned 0.
Number readNumber(const SystemBlock &block, uint32_t address, int type, uint32_t bit)
{
    const NumberKind kind = kindOf(type);
    if (kind == NumberKind::none)
        return {};
    return {uint32_t(block.readValue(address, type, bit)), kind};
}

// The constant word read as if it were stored with the destination's type.
Number constantNumber(uint32_t word, int type)
{
    const NumberKind kind = kindOf(type);
    if (kind == NumberKind::none)
        return {};
    if (type == ValueType::singleBit)
        return {word & 1u, kind};
    return {extendValue(word, valueTypeInfo(type)), kind};
}

double toDouble(const Number &number)
{
    switch (number.kind) {
    case NumberKind::floating:
        return floatFromBits(number.bits);
    case NumberKind::signedInt:
        return int32_t(number.bits);
    default:
        return number.bits;
    }
}

uint32_t floatBits(double value)
{
    return bitsFromFloat(float(value));
}

// Truncated toward zero; NaN and results outside the signed 32-bit range
// give 0x80000000.
uint32_t truncatedBits(double value)
{
    const double whole = std::trunc(value);
    if (!(whole >= double(std::numeric_limits<int32_t>::min()) && whole <= double(std::numeric_limits<int32_t>::max())))
        return 0x80000000u;
    return uint32_t(int32_t(whole));
}

// Integer arithmetic in 32 bits (sums and products wrap).
uint32_t integerResult(uint8_t code, uint32_t d, uint32_t o, bool isSigned)
{
    using namespace OperationCode;
    switch (code) {
    case assign: return o;
    case add: return d + o;
    case subtract: return d - o;
    case subtractFrom: return o - d;
    case multiply: return d * o;
    case divide: return integerQuotient(d, o, isSigned);
    case divideInto: return integerQuotient(o, d, isSigned);
    case modulo: return integerRemainder(d, o, isSigned);
    case bitAnd: return d & o;
    case bitOr: return d | o;
    case bitXor: return d ^ o;
    case bitNot: return ~o;
    case shiftLeft: return d << (o & 31u);
    default:   // shiftRight
        return isSigned ? uint32_t(int32_t(d) >> (o & 31u)) : d >> (o & 31u);
    }
}

double floatResult(uint8_t code, double d, double o)
{
    using namespace OperationCode;
    switch (code) {
    case assign: return o;
    case add: return d + o;
    case subtract: return d - o;
    case subtractFrom: return o - d;
    case multiply: return d * o;
    case divide: return o == 0 ? 0 : d / o;
    case divideInto: return d == 0 ? 0 : o / d;
    default:   // modulo
        return o == 0 ? 0 : std::fmod(d, o);
    }
}

// The result's bits for the destination. With a float on either side the
// arithmetic codes compute in floating point; the bitwise codes have no
// floating-point meaning, so they take both sides truncated to signed
// integers.
uint32_t resultBits(uint8_t code, const Number &d, const Number &o)
{
    const bool floatDestination = d.kind == NumberKind::floating;
    if (!floatDestination && o.kind != NumberKind::floating)
        return integerResult(code, d.bits, o.bits, d.kind == NumberKind::signedInt);
    if (code > OperationCode::modulo) {
        const uint32_t bits = integerResult(code, truncatedBits(toDouble(d)), truncatedBits(toDouble(o)), true);
        return floatDestination ? floatBits(int32_t(bits)) : bits;
    }
    const double result = floatResult(code, toDouble(d), toDouble(o));
    return floatDestination ? floatBits(result) : truncatedBits(result);
}

} // namespace

uint32_t integerQuotient(uint32_t a, uint32_t b, bool isSigned)
{
    if (b == 0)
        return 0;
    if (!isSigned)
        return a / b;
    if (int32_t(b) == -1)
        return 0u - a;   // -a, wrapping for INT32_MIN
    return uint32_t(int32_t(a) / int32_t(b));
}

uint32_t integerRemainder(uint32_t a, uint32_t b, bool isSigned)
{
    if (b == 0)
        return 0;
    if (!isSigned)
        return a % b;
    if (int32_t(b) == -1)
        return 0;
    return uint32_t(int32_t(a) % int32_t(b));
}

void applyValueOperation(SystemBlock &block, const ConstObjectRecord &record)
{
    const uint8_t code = record.operation();
    const int type = record.valueType();
    if (code > OperationCode::shiftRight || kindOf(type) == NumberKind::none)
        return;
    const Number destination = readNumber(block, record.valueAddress(), type, record.bitNumber());
    const Number operand = (record.flags() & constantOperandFlag)
        ? constantNumber(record.operand(), type)
        : readNumber(block, record.valueAddress2(), record.valueType2(), record.bitNumber2());
    const uint32_t bits = resultBits(code, destination, operand);
    // writeValue keeps the low bytes of the type's width and skips a write
    // that would pass the end of the block.
    block.writeValue(record.valueAddress(), type, type == ValueType::singleBit ? bits & 1u : bits, record.bitNumber());
}

} // namespace vela
