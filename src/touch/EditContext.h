// The words of an input screen's edit context, which the opening object
// writes into the screen's layer record (the dialog fields of
// ScreenRecords.h) and its keys read: dialogFlags holds the edit mode in bits
// 24..31, the edit flags in bits 8..15 and the entry kind in bits 0..7. Also
// the error beep with which the panel refuses an entry.
#pragma once

#include <cstdint>

namespace vela {

// Edit modes (bits 24..31 of dialogFlags).
namespace EditMode {
constexpr uint32_t time = 1;
constexpr uint32_t date = 2;
constexpr uint32_t schedule = 3;
constexpr uint32_t switchingTime = 4;
constexpr uint32_t scheduleDay = 5;      // the day code of a schedule entry
constexpr uint32_t calendar = 6;
constexpr uint32_t information = 7;
constexpr uint32_t hexadecimal = 9;
} // namespace EditMode

// Edit flags (bits 8..15 of dialogFlags).
namespace EditFlag {
constexpr uint32_t restart = 0x1000;      // the next key restarts the digit count
constexpr uint32_t replace = 0x2000;      // the next digit replaces the value
constexpr uint32_t pinCheck = 0x4000;
constexpr uint32_t pinChange = 0x8000;
} // namespace EditFlag

// Entry kinds (bits 0..7 of dialogFlags, the opening object's flags); none
// of them: an unsigned scaled number.
namespace EntryKind {
constexpr uint32_t signedNumber = 0x02;
constexpr uint32_t floatingPoint = 0x04;
constexpr uint32_t text = 0x08;
constexpr uint32_t hexadecimal = 0x10;
} // namespace EntryKind

// The tone of a refused entry.
namespace ErrorBeep {
constexpr uint32_t frequency = 1000;   // [Hz]
constexpr uint32_t duration = 200;     // [ms]
} // namespace ErrorBeep

} // namespace vela
