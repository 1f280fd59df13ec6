// The system variable block: the panel's one data space, 128 KiB addressed by
// byte offset. Little-endian. Zones:
//   0 .. 63999       variable area (the project's own values)
//   64000 .. 65535   system variables (the named offsets below, 32-bit words)
//   65536 .. 73727   pressedBits: one bit per touch identifier
//   73728 .. 81919   lockBits: one bit per touch identifier
//   81920 .. 85135   work areas (text entry, saved object state, trend views)
// Addresses come from project records, so every access checks its address and
// width against the block: a read outside gives 0, a write outside does nothing.
#pragma once

#include "data/ValueTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vela {

// The settings words that start-up copies have the names of their settings
// fields (PanelSettings.h).
namespace SystemAddress {
constexpr uint32_t variableAreaEnd = 64000;   // the project's values lie below
constexpr uint32_t clockYear = 64000;
constexpr uint32_t clockMonth = 64004;
constexpr uint32_t clockDay = 64008;
constexpr uint32_t clockHour = 64012;
constexpr uint32_t clockMinute = 64016;
constexpr uint32_t clockSecond = 64020;
constexpr uint32_t clockWeekday = 64024;      // 0 = Sunday
constexpr uint32_t currentScreen = 64028;
constexpr uint32_t selectedBackground = 64032;
constexpr uint32_t runState = 64036;          // 255 until the end of start-up
constexpr uint32_t level1 = 64040;
constexpr uint32_t standbyLevel = 64044;      // the standby switch waits while above 1
constexpr uint32_t hourCounter = 64048;
constexpr uint32_t utilisationTenths = 64052;
constexpr uint32_t temperature = 64056;        // [degrees Celsius]
constexpr uint32_t statusFlags = 64092;
constexpr uint32_t statusSetting = 64096;
constexpr uint32_t storageFigures = 64200;     // twelve words
constexpr uint32_t lonDatapointCount = 64400;
constexpr uint32_t lonSetting1 = 64436;
constexpr uint32_t lonSetting2 = 64440;
constexpr uint32_t transceiverName = 64444;    // 13 bytes, NUL-terminated
constexpr uint32_t modbusTrCount = 64800;
constexpr uint32_t modbusTcCount = 64804;
constexpr uint32_t modbusTSetting = 64812;    // a byte
constexpr uint32_t modbusRrCount = 64840;
constexpr uint32_t modbusRcCount = 64844;
constexpr uint32_t modbusRSetting = 64852;    // a byte
constexpr uint32_t samplingPeriod = 65100;     // + 4 * i [s]
constexpr uint32_t keyboardState = 65500;
constexpr uint32_t clockDrawnMinute = 65504;
constexpr uint32_t pressedBits = 65536;
constexpr uint32_t lockBits = 73728;
constexpr uint32_t entryText = 81920;          // 32 bytes
constexpr uint32_t savedObjectState = 82944;   // 1024 bytes
constexpr uint32_t trendZoom = 84224;          // + i, i < 32
constexpr uint32_t trendOffset = 84352;        // + 4 * i
constexpr uint32_t trendDrawnOffset = 84480;   // + 4 * i: offset of the last drawing
constexpr uint32_t trendSavedOffset = 84864;   // + 4 * i: trendOffset kept while a cursor shows
constexpr uint32_t trendSavedDrawn = 84992;    // + 4 * i: trendDrawnOffset kept likewise
constexpr uint32_t trendStartTime = 84608;     // + 4 * i
constexpr uint32_t trendEndTime = 84736;       // + 4 * i
constexpr uint32_t trendCursorBits = 85120;
constexpr uint32_t trendCursorTime = 85128;
constexpr uint32_t trendCursorValue = 85132;
} // namespace SystemAddress

// True when `length` bytes at `address` lie wholly inside the variable area
// (in 64 bits, so an address near 2^32 does not wrap).
constexpr bool inVariableArea(uint32_t address, uint64_t length)
{
    return uint64_t(address) + length <= SystemAddress::variableAreaEnd;
}

// Bits of the statusFlags word.
namespace StatusFlag {
constexpr uint32_t lowStatus = 1u << 0;
constexpr uint32_t soundEnabled = 1u << 1;
constexpr uint32_t soundActive = 1u << 2;
constexpr uint32_t daylightSaving = 1u << 31;
} // namespace StatusFlag

// The local date and time as the clock words hold it.
struct LocalTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;                 // 0 = Sunday
    bool daylightSaving = false;
};

class SystemBlock {
public:
    static constexpr uint32_t size = 0x20000;

    // All zero except runState, which is 255 until start-up replaces it.
    SystemBlock();

    uint8_t *data() { return bytes_.get(); }
    const uint8_t *data() const { return bytes_.get(); }

    // Typed access by value reference (the codes with typedAccess in
    // ValueTypes.h, and single bits): 16- and 32-bit addresses round down to
    // their width. Reads of other type codes give 0; writes of other type
    // codes do nothing. Bit numbers count from `address`.
    int32_t readValue(uint32_t address, int type, uint32_t bit = 0) const;
    void writeValue(uint32_t address, int type, uint32_t value, uint32_t bit = 0);

    // Plain little-endian words at a byte offset (no rounding).
    uint32_t u32(uint32_t address) const;
    void setU32(uint32_t address, uint32_t value);
    uint8_t u8(uint32_t address) const { return address < size ? bytes_[address] : 0; }
    void setU8(uint32_t address, uint8_t value);
    // Up to `length` bytes from `text` (fewer when it has a NUL before), then
    // a NUL; nothing at all when those bytes would pass the end of the block.
    void setText(uint32_t address, const char *text, size_t length);
    // `length` bytes from `from` to `to` (the runs may overlap); nothing when
    // either run would pass the end of the block.
    void copyBytes(uint32_t from, uint32_t to, uint64_t length);

    // The seven clock words from a local time.
    void setClock(const LocalTime &time);

private:
    std::unique_ptr<uint8_t[]> bytes_;
};

} // namespace vela
