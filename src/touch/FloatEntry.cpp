#include "touch/FloatEntry.h"

#include "data/ValueTypes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vela {
namespace {

constexpr uint32_t maxDecimals = 9;   // as many as the scaled entry offers
constexpr int32_t maxIntDigits = 39;  // a float stays below 10^39

int32_t integerDigits(double value)
{
    double whole = std::trunc(std::fabs(value));
    int32_t count = 0;
    for (; whole >= 1 && count < maxIntDigits; whole /= 10)
        ++count;
    return count;   // 0 for NaN as well
}

// trunc, forgiving the float's own rounding: 0.7 is held as 0.69999999, and
// 0.7 x 10 must not lose its 7. One part in a million lies above the float's
// error (six parts in 100 million) and below the seven digits it holds.
double truncTyped(double value)
{
    return std::trunc(value + value * 1e-6);
}

// A value past the float's range becomes an infinity, as the hardware
// rounds it, without the undefined conversion.
float toFloat(double value)
{
    if (std::fabs(value) > double(FLT_MAX) && std::isfinite(value))
        return value < 0 ? -HUGE_VALF : HUGE_VALF;
    return float(value);
}

} // namespace

KeyResult FloatEntry::key(const EntryKey &key, uint32_t decimalsAllowed, uint32_t &bits)
{
    double value = floatFromBits(bits);
    if (key.restart) {
        fracDigits = 0;
        intDigits = integerDigits(value);
    }
    if (key.replace && (isDigitKey(key.code) || key.code == EntryKeyCode::point)) {
        value = 0;
        intDigits = fracDigits = 0;
    }
    const KeyResult result = edit(key, std::min(decimalsAllowed, maxDecimals), value);
    if (result == KeyResult::accepted)
        bits = bitsFromFloat(toFloat(value));
    return result;
}

KeyResult FloatEntry::edit(const EntryKey &key, uint32_t decimalsAllowed, double &value)
{
    if (isDigitKey(key.code)) {
        const double digit = digitOf(key.code);
        if (fracDigits == 0) {
            if (intDigits >= int64_t(key.maxLength))
                return KeyResult::rejected;
            const double whole = std::trunc(value);
            value = 10 * whole + (whole < 0 ? -digit : digit);
            ++intDigits;
            return KeyResult::accepted;
        }
        if (uint32_t(fracDigits) > decimalsAllowed)
            return KeyResult::rejected;
        const double step = digit / std::pow(10.0, fracDigits);
        value = value < 0 ? value - step : value + step;
        ++fracDigits;
        return KeyResult::accepted;
    }
    switch (key.code) {
    case EntryKeyCode::backspace:
        if (fracDigits >= 2) {
            // Drop the last decimal entered.
            const double scale = std::pow(10.0, fracDigits - 2);
            value = truncTyped(value * scale) / scale;
            --fracDigits;
            return KeyResult::accepted;
        }
        if (fracDigits == 1) {   // the point itself
            value = std::trunc(value);
            fracDigits = 0;
            return KeyResult::accepted;
        }
        if (intDigits <= 0)
            return KeyResult::rejected;
        value = std::trunc(value / 10);
        --intDigits;
        return KeyResult::accepted;
    case EntryKeyCode::clear:
        value = 0;
        intDigits = fracDigits = 0;
        return KeyResult::accepted;
    case EntryKeyCode::point:
        if (fracDigits == 0)
            fracDigits = 1;
        return KeyResult::accepted;
    case EntryKeyCode::sign:
        value = -value;
        return KeyResult::accepted;
    default:
        return KeyResult::ignored;
    }
}

} // namespace vela
