// The hexadecimal entry: the digit keys 0..9 and the letter keys A..F shift
// one hexadecimal digit into a 32-bit value, or write the next half-byte of
// a byte string (value type 12) in the 32-byte work area.
#pragma once

#include "touch/EntryKey.h"

#include <cstdint>

namespace vela {

class HexEntry {
public:
    // A 32-bit value: each digit multiplies it by 16 and adds itself.
    KeyResult key(const EntryKey &key, uint32_t &value);
    // A byte string: digits fill the bytes high half first.
    KeyResult key(const EntryKey &key, EntryBytes &bytes);

private:
    int32_t hexDigits = 0;   // digits entered
};

} // namespace vela
