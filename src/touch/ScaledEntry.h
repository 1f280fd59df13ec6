// The scaled number entry, unsigned and signed: the work area holds the raw
// 32-bit value of a value display, and the keys edit it as the display shows
// it (multiplier, divisor, offset, then the decimal scale), one digit at a
// time: the whole part, then after the point the decimals the display
// allows. After each key the shown value is turned back into the raw one, so
// that the value display of the input screen shows what was typed.
#pragma once

#include "touch/EntryKey.h"

#include <cstdint>

namespace vela {

// The scaling fields of the value display that opened the input screen
// (object record offsets in brackets). The defaults show the raw value as it
// is.
struct EntryScaling {
    int32_t multiplier = 1;         // [80] scale
    int32_t divisor = 1;            // [104] colour2; <= 0 multiplies by its negation
    int32_t offset = 0;             // [88]
    int32_t decimalScale = 0;       // [84] decimals: > 0 parts off that many decimals, < 0 multiplies by its negation
    uint32_t decimalsAllowed = 0;   // [67] decimals the keys may enter
};

enum class Signedness { unsignedValue, signedValue };

class ScaledEntry {
public:
    explicit ScaledEntry(Signedness signedness) : isSigned(signedness == Signedness::signedValue) {}

    // Digits, clear, point, backspace; the sign key on the signed entry.
    KeyResult key(const EntryKey &key, const EntryScaling &scaling, uint32_t &raw);

private:
    // The value as the display shows it: the whole part, the decimals (a
    // magnitude, in units of the last decimal allowed) and the sign, held
    // apart so that -0.5 keeps it.
    struct Shown {
        int64_t whole = 0;
        int64_t decimals = 0;
        bool negative = false;
    };
    Shown show(uint32_t raw, const EntryScaling &scaling) const;
    uint32_t rawOf(const Shown &shown, const EntryScaling &scaling) const;
    KeyResult editShown(const EntryKey &key, uint32_t decimalsAllowed, Shown &shown);

    bool isSigned;
    int32_t intDigits = 0;    // digits of the whole part entered
    int32_t fracDigits = 0;   // 0: no point yet; n >= 1: the point and n - 1 decimals entered
};

} // namespace vela
