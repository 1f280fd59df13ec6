// Alarm records: the 3072-byte records of "alarming.dat" (a packed member),
// one per alarm definition. Little-endian.
//   byte 32  bit 0: the information screen gets dialog option 2 (acknowledge)
#pragma once

#include <cstddef>

namespace vela {

constexpr size_t alarmRecordSize = 3072;
constexpr size_t alarmOptionsOffset = 32;

} // namespace vela
