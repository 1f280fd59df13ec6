// The time and date entry: the work area holds BCD digits (a time as hours
// and minutes in the low two bytes, a date as day, month and the four-digit
// year from the high byte down), which the digit keys fill one half-byte at
// a time in the order the date layout shows them. A digit that would take
// the value past the last valid time or date is refused as it is typed.
#pragma once

#include "touch/EntryKey.h"

#include <cstdint>

namespace vela {

class TimeDateEntry {
public:
    // `mode` is the edit mode (time, date or switching time); `valueType`
    // the date layout (17 year-month-day, 18 month-day-year, else
    // day-month-year).
    KeyResult key(const EntryKey &key, uint32_t mode, int valueType, uint32_t &value);

private:
    KeyResult digit(const EntryKey &key, bool isDate, int valueType, uint32_t &shown);
    KeyResult backspace(bool isDate, uint32_t &shown);
    KeyResult noneValue(const EntryKey &key, uint32_t &shown);

    int32_t digitPosition = -1;   // half-byte to be entered next: 7..0 a date, 3..0 a time; -1 complete
};

} // namespace vela
