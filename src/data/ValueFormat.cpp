/*
 * Turns raw values of the system block, the panel settings and the clocks into the texts a panel
 * shows. formatObjectValue picks the path by value type: scaled types go through 32-bit integer
 * arithmetic, the others straight to a printf, BCD, hex or masking helper, and one type hands over
 * to formatSystemText. That function picks a text by code, and its dates and times share
 * writeLayout with formatTimeStamp. No state is kept between calls. A readExact past the block
 * gives 0 and an unknown type or code gives an empty text, so callers get no error signal.
 */
#include "data/ValueFormat.h"

#include "data/PanelPrintf.h"

#include <cstdio>
#include <cstring>

namespace vela {

const std::array<const char *, 14> valueTypeNames = {
    "None", "Single Bit", "Unsigned 8 bit", "Signed 8 bit", "Unsigned 16 bit",
    "Signed 16 bit", "Unsigned 32 bit", "Signed 32 bit", "Float", "Hex 8 bit",
    "Hex 16 bit", "Hex 32 Bit", "Hex Array", "Text"};

const std::array<const char *, 7> englishWeekdays = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Must keep the length and order of englishWeekdays, because weekdayName checks the index against
// that table only and then uses it for either one.
const std::array<const char *, 7> germanWeekdays = {
    "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

// The result is never null, so callers can build a std::string from it directly. The index is
// unsigned, so a script's -1 arrives as 0xFFFFFFFF and fails the range check too.
const char *weekdayName(uint32_t weekday, bool german)
{
    // Scripts can write any number into clockWeekday.
    if (weekday >= englishWeekdays.size())
        return "";
    return german ? germanWeekdays[weekday] : englishWeekdays[weekday];
}

namespace {

// ---- Reading the value ---------------------------------------------------

// The value of `type` at exactly `address` (value displays keep their values
// aligned, so no rounding); 0 when it does not lie inside the block.
uint32_t readExact(const SystemBlock &block, uint32_t address, int type)
{
    const ValueTypeInfo info = valueTypeInfo(type);
    // The sum is made in 64 bits because an address near 0xFFFFFFFF plus the width would wrap in
    // 32 bits and pass the check.
    if (uint64_t(address) + info.width > SystemBlock::size)
        return 0;
    uint32_t value = 0;
    // Copies only the type's own bytes, which must be at most the four of `value`; the rest stay 0
    // until extendValue widens the result. memcpy also works for an address that is not aligned.
    std::memcpy(&value, block.data() + address, info.width);
    return extendValue(value, info);
}

// The NUL-terminated text at `address`, cut at the end of the block.
std::string_view textAt(const SystemBlock &block, uint32_t address)
{
    // Must come before the strnlen below, where size - address would wrap to a huge limit for an
    // address past the end. The returned view points into the block, so it holds only while the
    // block is unchanged.
    if (address >= SystemBlock::size)
        return {};
    const char *text = reinterpret_cast<const char *>(block.data() + address);
    return std::string_view(text, strnlen(text, SystemBlock::size - address));
}

// ---- Object values -------------------------------------------------------

// Multiplier, divisor and offset, then the decimal divisor. Products and sums
// wrap at 32 bits; only the divisions depend on the signedness of the type.
std::string formatScaled(const ValueFormat &o, uint32_t value, bool isSigned)
{
    // Unsigned arithmetic makes the wrap well defined; a signed product that overflowed would be
    // undefined behaviour.
    uint32_t r = uint32_t(o.scale) * value;
    if (o.divisor > 0) {
        // The signed division truncates toward zero, so -7 with divisor 2 gives -3; divided as
        // unsigned, the same bits would give 2147483644.
        const uint32_t quotient = isSigned ? uint32_t(int32_t(r) / o.divisor)
                                           : r / uint32_t(o.divisor);
        r = uint32_t(o.offset) + quotient;
    } else {
        // A divisor of 0 takes this branch, so nothing is divided by 0 and only the offset
        // remains.
        r = uint32_t(o.offset) - r * uint32_t(o.divisor);   // a divisor d <= 0 multiplies by -d
    }
    if (o.decimals == 0)
        return panelPrintf(o.format, {PrintfArg::integer(r)});
    // Negative decimals multiply by their magnitude: -10 turns 12 into 120. Subtracting from 0u
    // also works for INT32_MIN, which cannot be negated as a signed number.
    if (o.decimals < 0)
        return panelPrintf(o.format, {PrintfArg::integer(r * (0u - uint32_t(o.decimals)))});
    if (!isSigned) {
        const uint32_t p = uint32_t(o.decimals);
        // From here on the format gets two integers, whole part and remainder: 1234 with decimals
        // 100 gives 12 and 34. 1205 gives 12 and 5, so the zero in 12.05 has to come from the
        // format's own padding.
        return panelPrintf(o.format, {PrintfArg::integer(r / p), PrintfArg::integer(r % p)});
    }
    const int32_t signedR = int32_t(r);
    const int32_t whole = signedR / o.decimals;
    const int32_t fraction = signedR % o.decimals;
    // C++ gives the remainder the sign of the dividend: -1234 with decimals 100 yields -12 and
    // -34. The sign is dropped here because the whole part already prints it.
    const uint32_t shownFraction = uint32_t(fraction < 0 ? -fraction : fraction);
    if (signedR >= 0 || whole != 0)
        return panelPrintf(o.format, {PrintfArg::integer(uint32_t(whole)), PrintfArg::integer(shownFraction)});
    // -0.5 has no minus sign in its integer part: print -1 and turn the digit
    // after the first minus sign (within the first 32 characters) into 0.
    std::string text = panelPrintf(o.format, {PrintfArg::integer(uint32_t(-1)), PrintfArg::integer(shownFraction)});
    const size_t minus = text.find('-');
    // For -5 with decimals 10, a format that prints "-1.5" ends up as "-0.5". If there is no minus
    // sign, find returns npos, which fails the first test, so the text stays as it is.
    if (minus < 32 && minus + 1 < text.size())
        text[minus + 1] = '0';
    return text;
}

// Two characters per byte in address order. The output stops at `count`, at the end of the block
// or before printfMaxLength would be passed, whichever comes first; a count of 0 or less gives an
// empty text.
std::string hexArray(const SystemBlock &block, uint32_t address, int32_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int32_t k = 0; k < count && text.size() + 2 <= printfMaxLength; ++k) {
        // Added in 64 bits so that a high address cannot wrap round to the start of the block.
        const uint64_t byteAddress = uint64_t(address) + uint32_t(k);
        if (byteAddress >= SystemBlock::size)
            break;
        const uint8_t byte = block.u8(uint32_t(byteAddress));
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Two BCD digits; -1 when one is above 9.
int bcdByte(uint32_t byte)
{
    const uint32_t tens = (byte >> 4) & 15;
    const uint32_t units = byte & 15;
    return tens > 9 || units > 9 ? -1 : int(tens * 10 + units);
}

// Hours sit in bits 8 to 15 and minutes in bits 0 to 7; higher bits are ignored. 0x1230 gives
// "12:30" and 0x0A30 gives "**:30". Only the digits are checked, not the clock range, so 0x1275
// gives "12:75".
std::string bcdTime(uint32_t value)
{
    const int hours = bcdByte(value >> 8);
    const int minutes = bcdByte(value & 0xFF);
    char text[32];   // room for any int, so the compiler sees no truncation
    if (hours < 0 && minutes < 0)
        return "**:**";
    if (hours < 0)
        std::snprintf(text, sizeof text, "**:%02u", unsigned(minutes));
    else if (minutes < 0)
        std::snprintf(text, sizeof text, "%02u:**", unsigned(hours));
    else
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned(hours), unsigned(minutes));
    return text;
}

// Day, month and year lie from the top byte down: 0x24122023 is 24.12.2023 in the default order.
std::string bcdDate(int type, uint32_t value)
{
    const int dayDigits = bcdByte(value >> 24);
    const int monthDigits = bcdByte((value >> 16) & 0xFF);
    const int32_t yearDigits = bcdToBinary(uint16_t(value));
    // An unreadable field shows as all bits set for its size, 255 or 65535, and the other fields
    // still print normally.
    const int day = dayDigits < 0 ? 255 : dayDigits;
    const int month = monthDigits < 0 ? 255 : monthDigits;
    const int year = yearDigits < 0 ? 65535 : int(yearDigits);
    char text[48];   // room for any int, so the compiler sees no truncation
    if (type == ValueType::bcdDateYmd)
        std::snprintf(text, sizeof text, "%04i/%02i/%02i", year, month, day);
    else if (type == ValueType::bcdDateMdy)
        std::snprintf(text, sizeof text, "%02i-%02i-%04i", month, day, year);
    else
        std::snprintf(text, sizeof text, "%02i.%02i.%04i", day, month, year);
    return text;
}

// Leading '0' characters become blanks, everything from the first other
// character on becomes '*'.
std::string masked(std::string text)
{
    // "0042" becomes two blanks and two asterisks. A minus sign or decimal point ends the blanking
    // like any other character, so "0.5" gives one blank and two asterisks, and a text of zeros
    // only becomes all blanks.
    size_t k = 0;
    for (; k < text.size() && text[k] == '0'; ++k)
        text[k] = ' ';
    for (; k < text.size(); ++k)
        text[k] = '*';
    return text;
}

std::string checkLength(std::string text, const ValueFormat &o)
{
    // A text of exactly maxLength characters passes; a maxLength of 0 lets only an empty text
    // through.
    return text.size() > o.maxLength ? std::string("E") : text;
}

// ---- Clock layouts ---------------------------------------------------------

struct ClockFields {
    // clockFields and panelClock fill these by position, so a change of order here has to be made
    // in both.
    uint32_t year, month, day, hour, minute, second;
};

ClockFields clockFields(const LocalTime &time)
{
    return {uint32_t(time.year), uint32_t(time.month), uint32_t(time.day),
            uint32_t(time.hour), uint32_t(time.minute), uint32_t(time.second)};
}

// Writes `layout`: each run of Y, M, D, h, m, s stands for the last digits
// (as many as the run is long) of year, month, day, hour, minute, second;
// any other character stands for itself. The digits are always written, so
// a field out of range still gives a text of the layout's length.
std::string writeLayout(const char *layout, const ClockFields &f)
{
    std::string text;
    for (const char *p = layout; *p;) {
        uint32_t value;
        switch (*p) {
        case 'Y': value = f.year; break;
        case 'M': value = f.month; break;
        case 'D': value = f.day; break;
        case 'h': value = f.hour; break;
        case 'm': value = f.minute; break;
        case 's': value = f.second; break;
        default: text += *p++; continue;
        }
        size_t run = 0;
        // The terminating NUL ends a run at the end of the layout, since *p itself is not NUL
        // here.
        while (p[run] == *p)
            ++run;
        // Builds the place value of the run's first digit, then the loop below walks down from it.
        // "YY" with 2024 starts at 10 and writes 2, then 4; "YYYY" with 5 writes "0005".
        uint32_t power = 1;
        for (size_t k = 1; k < run; ++k)
            power *= 10;
        for (; power > 0; power /= 10)
            text += char('0' + value / power % 10);
        p += run;
    }
    return text;
}

// Reads the clock variables in the system block, not the host clock, so the texts show whatever
// numbers stand there: an hour of 125 prints as "25" under "hh".
ClockFields panelClock(const SystemBlock &block)
{
    return {block.u32(SystemAddress::clockYear), block.u32(SystemAddress::clockMonth),
            block.u32(SystemAddress::clockDay), block.u32(SystemAddress::clockHour),
            block.u32(SystemAddress::clockMinute), block.u32(SystemAddress::clockSecond)};
}

// Trend time stamp n = code - 0xFF00, 0..0x92.
std::string trendTimeStamp(uint32_t n, const FormatContext &context)
{
    static const char *const layouts[] = {
        "hh:mm:ss\nDD.MM.YYYY", "hh:mm:ss\nYYYY/MM/DD", "hh:mm:ss\nMM-DD-YYYY"};
    const SystemBlock &block = context.systemBlock;
    uint32_t layout;
    uint32_t time;
    // The last three codes are the cursor time, one for each layout; n must not exceed 0x92 or
    // `layout` would leave the table.
    if (n >= 0x90) {
        layout = n - 0x90;
        time = block.u32(SystemAddress::trendCursorTime);
    } else {
        // Each layout owns 0x30 codes: 16 views for the start time, 16 for the end and 16 for the
        // middle. n = 0x55 gives layout 1 and base 0x25, which is the middle time of view 5.
        layout = n / 0x30;
        const uint32_t base = n % 0x30;
        const uint32_t view = base % 16;
        const uint32_t start = block.u32(SystemAddress::trendStartTime + 4 * view);
        const uint32_t end = block.u32(SystemAddress::trendEndTime + 4 * view);
        if (base < 16)
            time = start;
        else if (base < 32)
            time = end;
        else
            time = start + (end - start) / 2;
    }
    // Times up to 0x37FFFFFF (1999) mean the view has no time yet.
    if (time <= 0x37FFFFFF)
        return {};
    return writeLayout(layouts[layout], clockFields(context.clock.localTime(time)));
}

// The lowest byte is printed first and each byte is padded to three digits, so the text always has
// 15 characters.
std::string ipAddress(uint32_t address)
{
    char text[20];
    std::snprintf(text, sizeof text, "%03u.%03u.%03u.%03u", address & 0xFF,
                  (address >> 8) & 0xFF, (address >> 16) & 0xFF, address >> 24);
    return text;
}

std::string projectName(const PanelSettings &settings)
{
    const char *name = reinterpret_cast<const char *>(settings.bytes.data() + SettingsOffset::projectName);
    // The name may fill its whole field without a NUL, hence the bounded length.
    return std::string(name, strnlen(name, SettingsOffset::projectNameLength));
}

} // namespace

std::string formatObjectValue(const ValueFormat &o, const FormatContext &context)
{
    const SystemBlock &block = context.systemBlock;
    const int type = o.valueType;
    const ValueTypeInfo info = valueTypeInfo(type);
    // Scaled types leave here, before the switch, so scale, divisor, offset and decimals have no
    // arithmetic effect on the types handled below.
    if (info.isScaled)
        return checkLength(formatScaled(o, readExact(block, o.valueAddress, type), info.isSigned), o);
    switch (type) {
    case ValueType::singleBit: {
        const uint32_t bit = uint32_t(block.readValue(o.valueAddress, type, o.bitNumber));
        return checkLength(panelPrintf(o.format, {PrintfArg::integer(bit)}), o);
    }
    case ValueType::float32: {
        const float value = floatFromBits(readExact(block, o.valueAddress, type));
        return checkLength(panelPrintf(o.format, {PrintfArg::real(double(value))}), o);
    }
    case ValueType::unsigned8Alt:
        return checkLength(panelPrintf(o.format, {PrintfArg::integer(readExact(block, o.valueAddress, type))}), o);
    case ValueType::hex8: case ValueType::hex16: case ValueType::hex32:
        return panelPrintf(o.format, {PrintfArg::integer(readExact(block, o.valueAddress, type))});
    case ValueType::hexArray:
        // This type has no scaling, so the divisor field carries the number of bytes to show.
        return hexArray(block, o.valueAddress, o.divisor);
    case ValueType::text: {
        std::string text = panelPrintf(o.format, {PrintfArg::text(textAt(block, o.valueAddress))});
        // Masking comes after formatting, so literal characters and padding from the format also
        // turn into asterisks and count toward the length.
        if (o.flags & passwordFlag)
            text.assign(text.size(), '*');
        return text;
    }
    case ValueType::systemText:
        return formatSystemText(o.systemTextId, context);
    case ValueType::bcdTime:
        return bcdTime(readExact(block, o.valueAddress, type));
    case ValueType::bcdDateDmy: case ValueType::bcdDateYmd: case ValueType::bcdDateMdy:
        return bcdDate(type, readExact(block, o.valueAddress, type));
    case ValueType::maskedNumber:
        return masked(panelPrintf(o.format, {PrintfArg::integer(readExact(block, o.valueAddress, type))}));
    default:
        return {};
    }
}

std::string formatSystemText(uint32_t code, const FormatContext &context)
{
    if (code >= 0xFF00 && code <= 0xFF92)
        return trendTimeStamp(code - 0xFF00, context);
    const SystemBlock &block = context.systemBlock;
    const PanelSettings &settings = context.settings;
    const bool german = settings.panelFlags() & PanelFlag::german;
    switch (code) {
    case 1: return "4.16";
    case 2: return "SIMU";
    case 3: return std::to_string(context.project.lastLayer());
    case 4: return std::to_string(context.project.fontFileCount() - 1);   // "%u" of -1 without fonts
    case 5: return std::to_string(context.project.pictureFileCount());
    case 6: return std::to_string(context.project.stringCount());
    // Integer division drops the tenths: 457 shows as "45%".
    case 7: return std::to_string(block.u32(SystemAddress::utilisationTenths) / 10) + "%";
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // \xB0 escape.
    case 8: return std::to_string(block.u32(SystemAddress::temperature)) + "\xB0" "C";
    case 9: return writeLayout("DD.MM.YYYY", panelClock(block));
    case 10: return writeLayout("DD.MM.YY", panelClock(block));
    case 11: return writeLayout("YYYY/MM/DD", panelClock(block));
    case 12: return writeLayout("YY/MM/DD", panelClock(block));
    case 13: return writeLayout("MM/DD/YYYY", panelClock(block));
    case 14: return writeLayout("MM/DD/YY", panelClock(block));
    case 15: return weekdayName(block.u32(SystemAddress::clockWeekday), german);
    // substr from position 0 is valid even on the empty text of an invalid weekday, which stays
    // empty.
    case 16: return std::string(weekdayName(block.u32(SystemAddress::clockWeekday), german)).substr(0, 2);
    case 17: return writeLayout("hh:mm", panelClock(block));
    case 18: return writeLayout("hh:mm:ss", panelClock(block));
    // The blank in " OK" keeps both texts three characters long.
    case 19: return (block.u32(SystemAddress::statusFlags) & StatusFlag::lowStatus) ? "LOW" : " OK";
    case 20: return ipAddress(settings.ipAddress());
    case 21: return ipAddress(settings.subnetMask());
    case 22: return ipAddress(settings.gatewayAddress());
    case 23: return ipAddress(settings.serverAddress());
    case 24: return "00055110A123";
    case 26: return projectName(settings);
    case 28: case 29: case 30: case 31:
        return ipAddress(settings.auxAddresses(code - 28));
    case 32: return "00055110A124";
    default: return {};
    }
}

// The casts cut the word to the type's width before printing: 0x000001FF shows as 255 for an
// unsigned 8-bit type, -1 for a signed one and "FF" for hex.
std::string formatCompactValue(int valueType, uint32_t value)
{
    char text[64];   // the widest, %14.5f of the largest float, needs 47
    switch (valueType) {
    case ValueType::singleBit:
        return value ? "1" : "0";
    case ValueType::unsigned8: case ValueType::unsigned8Alt:
        std::snprintf(text, sizeof text, "%u", unsigned(uint8_t(value)));
        break;
    case ValueType::signed8: case ValueType::signed8Alt:
        std::snprintf(text, sizeof text, "%i", int(int8_t(value)));
        break;
    case ValueType::unsigned16:
        std::snprintf(text, sizeof text, "%u", unsigned(uint16_t(value)));
        break;
    case ValueType::signed16:
        std::snprintf(text, sizeof text, "%i", int(int16_t(value)));
        break;
    case ValueType::unsigned32:
        std::snprintf(text, sizeof text, "%u", unsigned(value));
        break;
    case ValueType::signed32:
        std::snprintf(text, sizeof text, "%i", int(int32_t(value)));
        break;
    case ValueType::float32:
        // Right-aligned with blanks to at least 14 characters, so 1.5 gets seven blanks before
        // "1.50000".
        std::snprintf(text, sizeof text, "%14.5f", double(floatFromBits(value)));
        break;
    case ValueType::hex8:
        std::snprintf(text, sizeof text, "%02X", unsigned(uint8_t(value)));
        break;
    case ValueType::hex16:
        std::snprintf(text, sizeof text, "%04X", unsigned(uint16_t(value)));
        break;
    case ValueType::hex32:
        std::snprintf(text, sizeof text, "%08X", unsigned(value));
        break;
    default:
        return {};
    }
    return text;
}

std::string formatTimeStamp(int64_t seconds, uint32_t flags, const HostClock &clock)
{
    const char *layout = flags & timeStampYmd   ? "YYYY/MM/DD hh:mm:ss"
                         : flags & timeStampMdy ? "MM-DD-YYYY hh:mm:ss"
                                                : "DD.MM.YYYY hh:mm:ss";
    // The time comes from the clock passed in, unlike the date and time system texts built by
    // panelClock.
    return writeLayout(layout, clockFields(clock.localTime(seconds)));
}

int32_t bcdToBinary(uint16_t word)
{
    int32_t value = 0;
    // Takes the highest digit first: 0x1234 grows through 1, 12 and 123 to 1234. `shift` has to be
    // signed, or the loop condition would never become false.
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int32_t digit = (word >> shift) & 15;
        if (digit > 9)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

uint16_t binaryToBcd(uint16_t value)
{
    uint32_t bcd = 0;
    // 12345 is cut to 2345 and then stored from the lowest nibble up, giving 0x2345.
    uint32_t rest = value % 10000;
    for (int shift = 0; shift < 16; shift += 4, rest /= 10)
        bcd |= (rest % 10) << shift;
    return uint16_t(bcd);
}

uint16_t binaryToBcdChecked(uint16_t value)
{
    // 0xFFFF cannot be confused with a converted number, because its nibbles are above 9;
    // bcdToBinary answers it with -1.
    return value > 9999 ? 0xFFFF : binaryToBcd(value);
}

} // namespace vela
