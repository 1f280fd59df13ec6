// Value and date formatting: every text the panel shows that is not a fixed
// project string. Object values read from the system block and formatted with
// the object's own format string, the system texts (identification, counts,
// clock, weekday, IP addresses, status, trend time stamps), the compact value
// texts of alarm messages and the time stamps of alarm entries. All texts are
// 8-bit Windows-1252 bytes; there is no locale: each layout is chosen by a
// code. Project format strings go through panelPrintf (PanelPrintf.h), never
// straight to the C library. docs/formatting.md describes every layout.
#pragma once

#include "data/SystemBlock.h"
#include "package/PanelSettings.h"
#include "package/ProjectTables.h"
#include "data/HostClock.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vela {

// The formatting fields of a value display, filled by the caller from the
// object record (or from a sampling channel, whose record has the same
// layout). Record offsets in brackets.
struct ValueFormat {
    uint32_t valueAddress = 0;     // [40] read at this exact address, no rounding
    uint8_t bitNumber = 0;         // [58] for type 1
    uint8_t valueType = 0;         // [64]
    uint8_t maxLength = 0;         // [66] `count`: longer texts become "E"
    uint32_t flags = 0;            // [24] bit 6: show a text value as asterisks
    int32_t scale = 1;             // [80] multiplier
    int32_t decimals = 0;          // [84] decimal divisor
    int32_t offset = 0;            // [88]
    int32_t divisor = 1;           // [104] `colour2`; hex array: the byte count
    uint16_t systemTextId = 0;     // [72] `linkLayer`, for type 14
    std::string_view format;       // the string at `textOffset` [124], up to its NUL
};

// Object flag bit 6: a text value is shown as one '*' per character.
constexpr uint32_t passwordFlag = 0x40;

// What the system texts read besides the value's own bytes.
struct FormatContext {
    const SystemBlock &systemBlock;
    const PanelSettings &settings;
    const HostClock &clock;        // local time of the trend time stamps
    const ProjectTables &project;  // the counts of the loaded project
};

// The project editor's names of the type codes 0..13, index = code.
extern const std::array<const char *, 14> valueTypeNames;

// Weekday names, Sunday first.
extern const std::array<const char *, 7> englishWeekdays;
extern const std::array<const char *, 7> germanWeekdays;
// The name of weekday 0..6 (0 = Sunday); an empty text for any other number.
const char *weekdayName(uint32_t weekday, bool german);

// The text of a value display. Types 0, 19..31, 33, 35 and above 36 give an
// empty text.
std::string formatObjectValue(const ValueFormat &object, const FormatContext &context);

// System text by code: 1..32 fixed texts, counts, clock, network addresses;
// 0xFF00..0xFF92 trend time stamps. Any other code gives an empty text.
std::string formatSystemText(uint32_t code, const FormatContext &context);

// The value text of an alarm message: `value` is the 32-bit word the alarm
// entry keeps (the typed read of the condition's left value); `valueType`
// says which of its bytes count and how. No scaling, no project format.
std::string formatCompactValue(int valueType, uint32_t value);

// Alarm time stamp, 19 characters in local time: flags bit 16 YYYY/MM/DD,
// else bit 17 MM-DD-YYYY, else DD.MM.YYYY; then a blank and HH:MM:SS.
constexpr uint32_t timeStampYmd = 1u << 16;
constexpr uint32_t timeStampMdy = 1u << 17;
std::string formatTimeStamp(int64_t seconds, uint32_t flags, const HostClock &clock);

// Four-digit BCD. bcdToBinary gives -1 when a nibble is above 9.
// binaryToBcd keeps the last four decimal digits of larger values;
// binaryToBcdChecked gives 0xFFFF (all bits set) for values above 9999.
int32_t bcdToBinary(uint16_t word);
uint16_t binaryToBcd(uint16_t value);
uint16_t binaryToBcdChecked(uint16_t value);

} // namespace vela
