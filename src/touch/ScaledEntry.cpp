/*
 * Edits a raw 32-bit value through its displayed form. Each key first rebuilds the whole part,
 * decimals and sign from the raw value with show, changes them in editShown and, if the key was
 * accepted, converts them back with rawOf. Of the edit itself just the two digit counts live on
 * between keys, so the first key on a new value needs restart set. The scaling arithmetic goes
 * through Wrap32, which reads 32-bit results as signed or unsigned to match the entry.
 */
#include "touch/ScaledEntry.h"

#include <algorithm>

namespace vela {
namespace {

// More decimals than nine do not fit a 32-bit value (10^9 is the largest
// power of ten it holds).
constexpr uint32_t maxDecimals = 9;

int64_t powerOfTen(int exponent)
{
    int64_t p = 1;
    for (int k = 0; k < exponent; ++k)
        p *= 10;
    return p;
}

int32_t digitCount(int64_t value)
{
    // Callers pass 32-bit readings held in 64 bits, so negating the lowest one, -2147483648, does
    // not overflow. Zero has no digits, which lets the first digit typed into it count as digit
    // one.
    uint64_t magnitude = uint64_t(value < 0 ? -value : value);
    int32_t count = 0;
    for (; magnitude != 0; magnitude /= 10)
        ++count;
    return count;
}

// 32-bit arithmetic as the value display does it: sums and products wrap at
// 32 bits, quotients and remainders depend on the signedness. Values are
// held in 64 bits in their signed or unsigned reading, so that no step
// overflows; a zero divisor gives 0.
class Wrap32 {
public:
    explicit Wrap32(bool isSigned) : isSigned(isSigned) {}

    int64_t operator()(uint64_t bits) const
    {
        const uint32_t word = uint32_t(bits);
        return isSigned ? int64_t(int32_t(word)) : int64_t(word);
    }
    int64_t add(int64_t a, int64_t b) const { return (*this)(uint64_t(a) + uint64_t(b)); }
    int64_t sub(int64_t a, int64_t b) const { return (*this)(uint64_t(a) - uint64_t(b)); }
    int64_t mul(int64_t a, int64_t b) const { return (*this)(uint64_t(a) * uint64_t(b)); }
    int64_t div(int64_t a, int64_t b) const
    {
        const int64_t divisor = (*this)(uint64_t(b));
        return divisor == 0 ? 0 : (*this)(uint64_t((*this)(uint64_t(a)) / divisor));
    }
    int64_t mod(int64_t a, int64_t b) const
    {
        const int64_t divisor = (*this)(uint64_t(b));
        return divisor == 0 ? 0 : (*this)(uint64_t((*this)(uint64_t(a)) % divisor));
    }

private:
    bool isSigned;
};

} // namespace

KeyResult ScaledEntry::key(const EntryKey &key, const EntryScaling &scaling, uint32_t &raw)
{
    Shown shown = show(raw, scaling);
    if (key.restart) {
        fracDigits = 0;
        intDigits = digitCount(shown.whole);
    }
    if (key.replace && (isDigitKey(key.code) || key.code == EntryKeyCode::point)) {
        shown = Shown{};
        intDigits = fracDigits = 0;
    }
    const KeyResult result = editShown(key, std::min(scaling.decimalsAllowed, maxDecimals), shown);
    if (result == KeyResult::accepted)
        raw = rawOf(shown, scaling);
    return result;
}

ScaledEntry::Shown ScaledEntry::show(uint32_t raw, const EntryScaling &scaling) const
{
    const Wrap32 w(isSigned);
    const int64_t product = w.mul(scaling.multiplier, w(raw));
    // A divisor of -3 takes the second branch: offset - product * -3, which adds three times the
    // product. A divisor of 0 leaves just the offset.
    const int64_t value = scaling.divisor > 0 ? w.add(scaling.offset, w.div(product, scaling.divisor))
                                              : w.sub(scaling.offset, w.mul(product, scaling.divisor));
    // The sign comes from the value before it is split, since the whole part can lose it: -5 at a
    // decimalScale of 10 is whole 0, decimals 5.
    Shown shown{value, 0, value < 0};
    if (scaling.decimalScale > 0) {
        const int64_t remainder = w.mod(value, scaling.decimalScale);
        shown.decimals = remainder < 0 ? -remainder : remainder;
        shown.whole = w.div(value, scaling.decimalScale);
    } else if (scaling.decimalScale < 0) {
        shown.whole = w.mul(value, -int64_t(scaling.decimalScale));
    }
    return shown;
}

// The inverse of show, rounding down where the scaling divides.
uint32_t ScaledEntry::rawOf(const Shown &shown, const EntryScaling &scaling) const
{
    const Wrap32 w(isSigned);
    int64_t value = shown.whole;
    if (scaling.decimalScale > 0) {
        value = w.mul(value, scaling.decimalScale);
        // Decimals are a magnitude, so the sign decides whether they move the value down or up:
        // -12 and 34 at scale 100 give -1200 - 34 = -1234. The units agree when decimalScale is 10
        // to the power decimalsAllowed.
        value = shown.negative ? w.sub(value, shown.decimals) : w.add(value, shown.decimals);
    } else if (scaling.decimalScale < 0) {
        value = w.div(value, -int64_t(scaling.decimalScale));
    }
    const int64_t shifted = w.sub(value, scaling.offset);
    const int64_t raw = scaling.divisor > 0
        ? w.div(w.mul(shifted, scaling.divisor), scaling.multiplier)
        : w.div(w.div(shifted, -int64_t(scaling.divisor)), scaling.multiplier);
    return uint32_t(raw);
}

KeyResult ScaledEntry::editShown(const EntryKey &key, uint32_t decimalsAllowed, Shown &shown)
{
    const Wrap32 w(isSigned);
    if (isDigitKey(key.code)) {
        const int64_t digit = digitOf(key.code);
        if (fracDigits == 0) {
            if (intDigits >= int64_t(key.maxLength))
                return KeyResult::rejected;
            const int64_t shifted = w.mul(shown.whole, 10);
            shown.whole = shown.negative ? w.sub(shifted, digit) : w.add(shifted, digit);
            shown.decimals = 0;
            ++intDigits;
            return KeyResult::accepted;
        }
        // A count of 1 means the point alone, so with two decimals allowed counts 1 and 2 pass and
        // 3 is rejected.
        if (uint32_t(fracDigits) > decimalsAllowed)
            return KeyResult::rejected;
        // With two decimals allowed, typing 7 then 5 after the point adds 70, then 5.
        shown.decimals += digit * powerOfTen(int(decimalsAllowed) - fracDigits);
        ++fracDigits;
        return KeyResult::accepted;
    }
    switch (key.code) {
    case EntryKeyCode::backspace:
        if (fracDigits > 0) {
            // Drop the last decimal entered (or the point itself).
            const int64_t unit = powerOfTen(std::max(0, int(decimalsAllowed) - fracDigits + 2));
            // From .75 with two decimals allowed the count is 3 and the unit 10, leaving 70; the
            // next backspace uses unit 100 and leaves 0.
            shown.decimals -= shown.decimals % unit;
            --fracDigits;
            return KeyResult::accepted;
        }
        if (intDigits <= 0)
            return KeyResult::rejected;
        shown.whole = w.div(shown.whole, 10);
        --intDigits;
        return KeyResult::accepted;
    case EntryKeyCode::clear:
        // A shown 0 need not be raw 0: with offset 10 and multiplier and divisor 1, rawOf returns
        // the bits of -10.
        shown = Shown{};
        intDigits = fracDigits = 0;
        return KeyResult::accepted;
    case EntryKeyCode::point:
        if (fracDigits == 0) {
            fracDigits = 1;
            shown.decimals = 0;
        }
        return KeyResult::accepted;
    case EntryKeyCode::sign:
        if (!isSigned)
            return KeyResult::ignored;
        shown.whole = w.sub(0, shown.whole);
        shown.negative = !shown.negative;
        return KeyResult::accepted;
    default:
        return KeyResult::ignored;
    }
}

} // namespace vela
