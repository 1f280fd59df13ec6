// The floating-point entry: the work area holds a float, which the keys edit
// digit by digit, at most `dialogLength` digits before the point and the
// decimals the opening value display allows after it.
#pragma once

#include "touch/EntryKey.h"

#include <cstdint>

namespace vela {

class FloatEntry {
public:
    // Digits, clear, point, sign and backspace; `bits` is the float's bit
    // pattern as the work area holds it.
    KeyResult key(const EntryKey &key, uint32_t decimalsAllowed, uint32_t &bits);

private:
    KeyResult edit(const EntryKey &key, uint32_t decimalsAllowed, double &value);

    int32_t intDigits = 0;    // digits before the point entered
    int32_t fracDigits = 0;   // 0: no point yet; n >= 1: the point and n - 1 decimals entered
};

} // namespace vela
