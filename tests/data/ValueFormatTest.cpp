/*
 * Checks the exact texts that values in a panel's memory block turn into: numbers, bits, hex
 * dumps, BCD dates, system texts and time stamps. The fixture owns a block, settings, a clock and
 * project tables, and hands them to the formatter in one shared context. A test writes raw bytes
 * or fields into these, describes a display with a small helper, and compares the returned text.
 * Written bytes stay until something overwrites them, so the order of steps inside a test matters.
 * The number conversions under the formatter are checked directly at the end.
 */
#include "data/ValueFormat.h"

#include "data/PanelPrintf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

using namespace vela;

namespace {

// Local time is UTC inside these tests, so that time stamps are fixed texts.
class ValueFormatTest : public ::testing::Test {
protected:
    // Runs before each test. The old zone is saved first, so that TearDown can put it back for
    // other tests in the same process.
    void SetUp() override
    {
        const char *zone = std::getenv("TZ");
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        savedZone = zone ? zone : "";
        // Tells an unset variable from one set to an empty text; savedZone is empty in both cases.
        hadZone = zone != nullptr;
        setenv("TZ", "UTC0", 1);
        // Makes the C library take up the new zone; without it, local time conversions could go on
        // using the old one.
        tzset();
    }
    void TearDown() override
    {
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Overwrites only the given bytes and leaves their neighbours as they were. There is no bounds
    // check: address plus count must not exceed the block's size.
    void putBytes(uint32_t address, std::vector<uint8_t> bytes)
    {
        std::memcpy(block.data() + address, bytes.data(), bytes.size());
    }
    // Formats with the fixture's current state, so changes a test makes to block, settings or
    // project beforehand show in the result.
    std::string system(uint32_t code) { return formatSystemText(code, context); }

    // Ten layers (the last is 9), three font and 120 picture members, 456 strings.
    static ProjectTables projectWithCounts()
    {
        ProjectTables project;
        project.loadLayers(QByteArray(10 * int(layerRecordSize), '\0'));
        // Each NUL ends one empty string, so 456 bytes count as 456 strings.
        project.loadStrings(QByteArray(456, '\0'));
        // A name that is neither a font nor a picture; it must not raise either count.
        QStringList names{QStringLiteral("settings.dat")};
        for (int k = 0; k < 3; ++k)
            names << QStringLiteral("font%1.qvf").arg(k);
        for (int k = 0; k < 120; ++k)
            names << QStringLiteral("pic%1.qvp").arg(k);
        project.countMembers(names);
        return project;
    }

    SystemBlock block;
    PanelSettings settings;
    ManualClock clock;
    ProjectTables project = projectWithCounts();
    // Must stay declared after the four members it is built from, since members are initialised in
    // declaration order. Tests change those members later and expect the formatter to see it, so
    // they must be changed in place.
    FormatContext context{block, settings, clock, project};
    std::string savedZone;
    bool hadZone = false;
};

// A value display at address 100 with scaling 1/1/0 and no decimals.
ValueFormat display(int type, const char *format, uint8_t maxLength = 20)
{
    ValueFormat o;
    o.valueAddress = 100;
    o.valueType = uint8_t(type);
    o.format = format;
    // The limit is inclusive: a text of exactly this length still fits, and one character more
    // gives "E" for the types that honour it.
    o.maxLength = maxLength;
    return o;
}

// The value is multiplied, then divided, then offset: 7 with 3, 2 and 100 gives 21, 10 and 110.
// Dividing first would give 109. A positive `decimals` then splits the result into two arguments:
// 1234 with 10 becomes 123 and 4.
ValueFormat scaled(int type, const char *format, int32_t scale, int32_t divisor, int32_t offset,
                   int32_t decimals)
{
    ValueFormat o = display(type, format);
    o.scale = scale;
    o.divisor = divisor;
    o.offset = offset;
    o.decimals = decimals;
    return o;
}

// Low byte first, as the block stores numbers: 1234 is 0x04D2 and becomes D2 04. A negative number
// is cast to 16 bits by the caller, so -5 becomes FB FF.
std::vector<uint8_t> le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

} // namespace

TEST_F(ValueFormatTest, ScaledValues)
{
    using namespace ValueType;
    // With decimals 10, -5 has the integer part 0, which can't carry a sign. The expected texts
    // come out as if -1 were printed in its place and the character after the first minus then
    // became 0: "-1.5" turns into "-0.5". With "T-%i.%i" the first minus is the literal one, so
    // "T--1.5" turns into "T-01.5".
    struct Case {
        std::vector<uint8_t> bytes;   // at address 100
        ValueFormat object;
        const char *expected;
    } cases[] = {
        {le16(1234), scaled(unsigned16, "%u.%u", 1, 1, 0, 10), "123.4"},
        {le16(uint16_t(-5)), scaled(signed16, "%i.%i", 1, 1, 0, 10), "-0.5"},
        {le16(uint16_t(-15)), scaled(signed16, "%i.%i", 1, 1, 0, 10), "-1.5"},
        {le16(uint16_t(-5)), scaled(signed16, "%i.%02i", 1, 1, 0, 100), "-0.05"},
        {le16(5), scaled(signed16, "%i.%i", 1, 1, 0, 10), "0.5"},
        {le16(uint16_t(-5)), scaled(signed16, "T-%i.%i", 1, 1, 0, 10), "T-01.5"},  // the first minus sign is the project's
        {le16(uint16_t(-5)), scaled(signed16, "%i", 1, 1, 0, 10), "-0"},           // only the integer part shown
        {le16(10), scaled(unsigned16, "%u", 1, -3, 5, 0), "35"},                   // divisor -3 triples, offset still added
        {le16(10), scaled(unsigned16, "%u", 1, 0, 7, 0), "7"},                     // divisor 0 leaves the offset
        {le16(uint16_t(-9)), scaled(signed16, "%i", 1, 4, 0, 0), "-2"},            // division truncates
        {le16(7), scaled(unsigned16, "%u", 3, 2, 100, 0), "110"},
        {le32(0xFFFFFFFF), scaled(unsigned32, "%u", 1, 2, 0, 0), "2147483647"},   // unsigned division
        {le32(0xFFFFFFFF), scaled(signed32, "%i", 1, 2, 0, 0), "0"},              // signed division
        {le32(0xFFFFFFFF), scaled(unsigned32, "%u,%u", 1, 1, 0, 10), "429496729,5"},
        {le32(uint32_t(-25)), scaled(signed32, "%i.%i", 1, 1, 0, 10), "-2.5"},
        {{7}, scaled(unsigned8, "%u", 1, 1, 0, -10), "70"},                        // decimals < 0 multiply
        {{0x81}, scaled(unsigned8, "%u", 1, 1, 0, 0), "129"},
        {{0x81}, scaled(signed8, "%i", 1, 1, 0, 0), "-127"},
        {{0x81}, scaled(signed8Alt, "%i", 2, 1, 0, 0), "-254"},
        {le32(0x40000000), scaled(signed32, "%i", 4, 1, 0, 0), "0"},               // the product wraps at 32 bits
        {le16(42), scaled(unsigned16, "%s", 1, 1, 0, 0), "%s"},                    // a conversion that does not fit
    };
    for (const Case &c : cases) {
        // Clears what the previous case left. The assignment keeps the same object, so the context
        // still refers to it.
        block = SystemBlock();
        putBytes(100, c.bytes);
        EXPECT_EQ(formatObjectValue(c.object, context), c.expected) << c.object.format;
    }

    // The minus sign is looked for in the first 32 characters only.
    putBytes(100, le16(uint16_t(-5)));
    // The prefix has 31 characters, so the minus sign is the 32nd and is still found.
    ValueFormat late = scaled(signed16, "0123456789012345678901234567890%i.%i", 1, 1, 0, 10);
    // The default limit of 20 would turn these texts of 35 and 36 characters into "E".
    late.maxLength = 60;
    EXPECT_EQ(formatObjectValue(late, context), "0123456789012345678901234567890-0.5");
    // One more character of prefix makes the minus sign the 33rd, so the placeholder -1 stays
    // visible.
    late.format = "01234567890123456789012345678901%i.%i";
    EXPECT_EQ(formatObjectValue(late, context), "01234567890123456789012345678901-1.5");
}

TEST_F(ValueFormatTest, TooLongTextsBecomeE)
{
    using namespace ValueType;
    // 123456 is 0x0001E240, so the byte at address 100 is 0x40. The one-byte and bit displays
    // below read this same word.
    putBytes(100, le32(123456));
    EXPECT_EQ(formatObjectValue(display(unsigned32, "%u", 5), context), "E");
    EXPECT_EQ(formatObjectValue(display(unsigned32, "%u", 6), context), "123456");
    EXPECT_EQ(formatObjectValue(display(unsigned8Alt, "%u", 1), context), "E");    // byte 0x40 = 64
    EXPECT_EQ(formatObjectValue(display(unsigned8Alt, "%u", 2), context), "64");
    // Literal characters count towards the limit too: "bit " and one digit make five.
    EXPECT_EQ(formatObjectValue(display(singleBit, "bit %u", 4), context), "E");
    float real = 1.5f;
    std::memcpy(block.data() + 100, &real, 4);
    EXPECT_EQ(formatObjectValue(display(float32, "%.2f", 3), context), "E");
    EXPECT_EQ(formatObjectValue(display(float32, "%.2f", 4), context), "1.50");

    // Hex values, texts and fixed layouts never become "E".
    putBytes(100, le32(0xDEADBEEF));
    EXPECT_EQ(formatObjectValue(display(hex32, "%08X", 2), context), "DEADBEEF");
    EXPECT_EQ(formatObjectValue(display(hex16, "%04x", 1), context), "beef");
    EXPECT_EQ(formatObjectValue(display(hex8, "0x%02X", 0), context), "0xEF");
    // The number of bytes comes from the divisor, which is 1 here, so only the lowest byte of
    // 0xDEADBEEF is shown.
    EXPECT_EQ(formatObjectValue(display(hexArray, "", 0), context), "EF");   // one byte
    putBytes(100, {'L', 'o', 'n', 'g', 0});
    EXPECT_EQ(formatObjectValue(display(text, "%s", 1), context), "Long");
    putBytes(100, le16(0x1234));
    EXPECT_EQ(formatObjectValue(display(bcdTime, "", 0), context), "12:34");
}

TEST_F(ValueFormatTest, UnscaledAndSpecialTypes)
{
    using namespace ValueType;
    putBytes(100, {0x00, 0x02});
    ValueFormat bit = display(singleBit, "%u");
    // The number runs on across bytes: 9 / 8 selects the byte after the address and 9 % 8 the bit
    // in it.
    bit.bitNumber = 9;                   // bit 1 of byte 101
    EXPECT_EQ(formatObjectValue(bit, context), "1");
    // The neighbouring bit in the same byte is clear, so a wrong mask would show up here.
    bit.bitNumber = 8;
    EXPECT_EQ(formatObjectValue(bit, context), "0");

    // Values are read at their exact address, also when it is odd.
    putBytes(100, {0x11, 0x22, 0x33, 0x44});
    ValueFormat odd = display(hex16, "%04X");
    // Bytes 0x22 and 0x33 give 0x3322. Rounding the address down to 100 would give 2211.
    odd.valueAddress = 101;
    EXPECT_EQ(formatObjectValue(odd, context), "3322");

    ValueFormat unscaled = display(unsigned8Alt, "%u");
    // This type ignores scaling: 200 stays 200 and does not become 400, although signed8Alt above
    // is scaled.
    unscaled.scale = 2;
    putBytes(100, {200});
    EXPECT_EQ(formatObjectValue(unscaled, context), "200");

    ValueFormat outside = display(unsigned16, "%u");
    // Only the first of the two bytes lies inside the block; the result is 0, not an error text.
    outside.valueAddress = SystemBlock::size - 1;
    EXPECT_EQ(formatObjectValue(outside, context), "0");

    EXPECT_EQ(formatObjectValue(display(none, "%u"), context), "");
    EXPECT_EQ(formatObjectValue(display(19, "%u"), context), "");
    EXPECT_EQ(formatObjectValue(display(33, "%u"), context), "");

    // The type needs its qualifier here, because the variable being declared already hides the
    // constant of the same name.
    ValueFormat systemText = display(ValueType::systemText, "%u");
    // The text is chosen by this id; the "%u" of the display does not show in the result.
    systemText.systemTextId = 2;
    EXPECT_EQ(formatObjectValue(systemText, context), "SIMU");
}

TEST_F(ValueFormatTest, HexArray)
{
    putBytes(100, {0x01, 0xAB, 0xFF});
    ValueFormat o = display(ValueType::hexArray, "%s");
    // The divisor serves as the byte count here. Zero and negative counts give an empty text.
    for (const auto &c : {std::make_pair(3, "01ABFF"), std::make_pair(1, "01"), std::make_pair(0, ""),
                          std::make_pair(-1, "")}) {
        o.divisor = c.first;
        EXPECT_EQ(formatObjectValue(o, context), c.second) << c.first;
    }
    // A count beyond the end of the block stops there; a huge count stops at the text's length.
    o.valueAddress = SystemBlock::size - 2;
    // Only two of the 100 bytes exist, which makes four digits.
    o.divisor = 100;
    EXPECT_EQ(formatObjectValue(o, context), "0000");
    o.valueAddress = 0;
    // Two digits for each of these bytes would overflow a signed 32-bit length, so the count has
    // to be limited before it is doubled.
    o.divisor = 0x7FFFFFFF;
    EXPECT_EQ(formatObjectValue(o, context).size(), printfMaxLength - 1);
}

TEST_F(ValueFormatTest, Texts)
{
    putBytes(100, {'H', 'e', 'l', 'l', 'o', 0});
    ValueFormat o = display(ValueType::text, "%-7s|");
    EXPECT_EQ(formatObjectValue(o, context), "Hello  |");
    // The stars replace the finished text, padding and bar included: "Hello  |" has eight
    // characters and gives eight stars.
    o.flags = passwordFlag;
    EXPECT_EQ(formatObjectValue(o, context), "********");
    o.flags = 0;
    o.format = "%d";                       // a number conversion on a text
    EXPECT_EQ(formatObjectValue(o, context), "%d");

    // A text without a NUL before the end of the block ends there.
    o.format = "%s";
    o.valueAddress = SystemBlock::size - 3;
    putBytes(SystemBlock::size - 3, {'x', 'y', 'z'});
    EXPECT_EQ(formatObjectValue(o, context), "xyz");
    // The block's size is the first address outside it, so nothing is read.
    o.valueAddress = SystemBlock::size;
    EXPECT_EQ(formatObjectValue(o, context), "");
}

TEST_F(ValueFormatTest, BcdTimesAndDates)
{
    using namespace ValueType;
    // A date word holds the day in its top byte, the month in the next and the year in the low
    // half, for all three orders; only the printing differs. A part with a digit above 9 prints as
    // -1 cut to its width, 255 for a byte and 65535 for a year. In a time, such a byte prints as
    // "**" and the other byte is unaffected.
    struct Case {
        int type;
        uint32_t value;
        const char *expected;
    } cases[] = {
        {bcdTime, 0x1234, "12:34"},
        {bcdTime, 0x0905, "09:05"},
        {bcdTime, 0x12FF, "12:**"},
        {bcdTime, 0xFF30, "**:30"},
        {bcdTime, 0x1A30, "**:30"},
        {bcdTime, 0xFFFF, "**:**"},
        {bcdTime, 0xABCD1234, "12:34"},      // 16 bits only
        {bcdDateDmy, 0x31129999, "31.12.9999"},
        {bcdDateDmy, 0x3112ABCD, "31.12.65535"},
        {bcdDateDmy, 0x3A122026, "255.12.2026"},
        {bcdDateDmy, 0x14F02026, "14.255.2026"},
        {bcdDateYmd, 0x14122026, "2026/12/14"},
        {bcdDateMdy, 0x14122026, "12-14-2026"},
        {bcdDateMdy, 0x0102000A, "02-01-65535"},
    };
    for (const Case &c : cases) {
        // Four bytes are written for the times as well, which shows that the upper half is
        // ignored.
        putBytes(100, le32(c.value));
        EXPECT_EQ(formatObjectValue(display(c.type, "%u"), context), c.expected) << std::hex << c.value;
    }
}

TEST_F(ValueFormatTest, MaskedNumbers)
{
    // The number is formatted first. Leading zeros then become blanks and the remaining digits
    // become stars: 42 gives "0042" and then "  **". Zeros after the first other digit are starred
    // too, as in 1005. The limit of 0 has no effect on this type.
    struct Case {
        uint32_t value;
        const char *format;
        const char *expected;
    } cases[] = {
        {0, "%04u", "    "},
        {1234, "%u", "****"},
        {42, "%04u", "  **"},
        {1005, "%u", "****"},
        {0, "%u", " "},
    };
    for (const Case &c : cases) {
        putBytes(100, le32(c.value));
        EXPECT_EQ(formatObjectValue(display(ValueType::maskedNumber, c.format, 0), context), c.expected)
            << c.value << " " << c.format;
    }
}

TEST_F(ValueFormatTest, FixedSystemTexts)
{
    // Tenths are cut, not rounded: 5 shows as 0% and 123 below as 12%.
    block.setU32(SystemAddress::utilisationTenths, 5);
    block.setU32(SystemAddress::temperature, 53);
    // Codes 3 and 4 show the highest index, so ten layers give 9 and three fonts give 2, while 5
    // and 6 show plain counts. The degree literal is split because "\xB0C" would be read as one
    // hex escape.
    struct Case {
        uint32_t code;
        const char *expected;
    } cases[] = {
        {1, "4.16"}, {2, "SIMU"}, {3, "9"}, {4, "2"}, {5, "120"}, {6, "456"},
        {7, "0%"}, {8, "53\xB0" "C"}, {19, " OK"}, {24, "00055110A123"}, {32, "00055110A124"},
        {0, ""}, {25, ""}, {27, ""}, {33, ""}, {0xFEFF, ""}, {0xFF93, ""}, {0xFFFF, ""}, {0x10000, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(system(c.code), c.expected) << c.code;

    block.setU32(SystemAddress::utilisationTenths, 123);
    EXPECT_EQ(system(7), "12%");
    // The second flag is set as well, to show that other bits do not disturb the choice of text.
    block.setU32(SystemAddress::statusFlags, StatusFlag::lowStatus | StatusFlag::soundEnabled);
    EXPECT_EQ(system(19), "LOW");
    project.countMembers({});            // no font members: "%u" of -1
    EXPECT_EQ(system(4), "4294967295");
}

TEST_F(ValueFormatTest, ClockSystemTexts)
{
    // The weekday is a field of its own and is not derived from the date: 0 means Sunday here,
    // although 7 March 2026 is a Saturday.
    block.setClock({2026, 3, 7, 9, 5, 4, 0, false});
    struct Case {
        uint32_t code;
        const char *expected;
    } cases[] = {
        {9, "07.03.2026"}, {10, "07.03.26"}, {11, "2026/03/07"}, {12, "26/03/07"},
        {13, "03/07/2026"}, {14, "03/07/26"}, {15, "Sunday"}, {16, "Su"}, {17, "09:05"},
        {18, "09:05:04"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(system(c.code), c.expected) << c.code;

    settings.setPanelFlags(PanelFlag::german);
    block.setU32(SystemAddress::clockWeekday, 3);
    EXPECT_EQ(system(15), "Mittwoch");
    EXPECT_EQ(system(16), "Mi");
    block.setU32(SystemAddress::clockWeekday, 7);   // out of range: nothing
    EXPECT_EQ(system(15), "");
    EXPECT_EQ(system(16), "");

    // Fields out of range still give digits in every place.
    block.setU32(SystemAddress::clockHour, 123);
    block.setU32(SystemAddress::clockYear, 12345);
    EXPECT_EQ(system(17), "23:05");
    EXPECT_EQ(system(9), "07.03.2345");
}

TEST_F(ValueFormatTest, WeekdayTables)
{
    const char *english[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char *german[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    for (uint32_t day = 0; day < 7; ++day) {
        EXPECT_STREQ(weekdayName(day, false), english[day]);
        EXPECT_STREQ(weekdayName(day, true), german[day]);
    }
    EXPECT_STREQ(weekdayName(7, false), "");
    // Two neighbouring entries pin the order of the table; a name inserted or dropped before them
    // would shift both.
    EXPECT_STREQ(valueTypeNames[11], "Hex 32 Bit");
    EXPECT_STREQ(valueTypeNames[12], "Hex Array");
}

TEST_F(ValueFormatTest, SettingsSystemTexts)
{
    // The first part of the address is in the lowest byte: C0, A8, 01, 05. Each part is printed
    // with three digits.
    settings.setIpAddress(0x0501A8C0);          // 192.168.1.5
    settings.setServerAddress(0xFFFFFFFF);
    // Index 3 appears under code 31, while code 28 belongs to an entry that stays zero.
    settings.setAuxAddresses(3, 0x0100000A);  // 10.0.0.1
    EXPECT_EQ(system(20), "192.168.001.005");
    EXPECT_EQ(system(21), "000.000.000.000");
    EXPECT_EQ(system(23), "255.255.255.255");
    EXPECT_EQ(system(31), "010.000.000.001");
    EXPECT_EQ(system(28), "000.000.000.000");

    // Seven bytes include the literal's NUL, which ends the name. The byte 0xC4 must come out
    // unchanged, not converted to another encoding.
    std::memcpy(settings.bytes.data() + SettingsOffset::projectName, "Haus \xC4", 7);
    EXPECT_EQ(system(26), "Haus \xC4");
    // Writes past the name's 48 bytes on purpose, so that only the length limit can end the text.
    std::memset(settings.bytes.data() + SettingsOffset::projectName, 'N', 60);   // no NUL within 48
    EXPECT_EQ(system(26), std::string(48, 'N'));
}

TEST_F(ValueFormatTest, TrendTimeStamps)
{
    const uint32_t view = 2;
    // Each view has its own 32-bit word, hence 4 bytes per view.
    block.setU32(SystemAddress::trendStartTime + 4 * view, 1700000000);   // 2023-11-14 22:13:20 UTC
    block.setU32(SystemAddress::trendEndTime + 4 * view, 1700003600);
    // The same instant as the middle of the two times, 1700000000 + 3600 / 2, so the cursor codes
    // expect the same clock time as 0xFF22.
    block.setU32(SystemAddress::trendCursorTime, 1700001800);
    // Up to 0xFF8x, the last hex digit is the view and the one before it selects start, end or
    // middle, repeated for three date orders: 0xFF42 is the end of view 2, year first. From 0xFF90
    // to 0xFF92 the last digit is the date order, and the time is the cursor's.
    struct Case {
        uint32_t code;
        const char *expected;
    } cases[] = {
        {0xFF02, "22:13:20\n14.11.2023"},
        {0xFF12, "23:13:20\n14.11.2023"},
        {0xFF22, "22:43:20\n14.11.2023"},
        {0xFF32, "22:13:20\n2023/11/14"},
        {0xFF42, "23:13:20\n2023/11/14"},
        {0xFF52, "22:43:20\n2023/11/14"},
        {0xFF62, "22:13:20\n11-14-2023"},
        {0xFF72, "23:13:20\n11-14-2023"},
        {0xFF82, "22:43:20\n11-14-2023"},
        {0xFF90, "22:43:20\n14.11.2023"},
        {0xFF91, "22:43:20\n2023/11/14"},
        {0xFF92, "22:43:20\n11-14-2023"},
        {0xFF00, ""},                       // view 0 has start time 0
        {0xFF2F, ""},
    };
    for (const Case &c : cases) {
        const std::string text = system(c.code);
        EXPECT_EQ(text, c.expected) << std::hex << c.code;
        // Eight characters of time, a line break and ten of date make 19.
        EXPECT_TRUE(text.empty() || text.size() == 19) << std::hex << c.code;
    }

    // The middle takes the difference unsigned, also when the end lies before the start.
    block.setU32(SystemAddress::trendEndTime + 4 * view, 1600000000);
    EXPECT_EQ(system(0xFF22), "08:34:08\n03.05.2090");

    // Start times below 0x38000000 count as not set and give no text; the next value is the first
    // one shown.
    block.setU32(SystemAddress::trendStartTime + 4 * view, 0x37FFFFFF);
    EXPECT_EQ(system(0xFF02), "");
    block.setU32(SystemAddress::trendStartTime + 4 * view, 0x38000000);
    EXPECT_EQ(system(0xFF02), "02:54:56\n10.10.1999");
}

TEST_F(ValueFormatTest, CompactValues)
{
    using namespace ValueType;
    float real = 1.5f;
    uint32_t realBits;
    std::memcpy(&realBits, &real, 4);
    // The value is passed in directly and cut to the type's width: 0x12345 as 16 bits is 0x2345,
    // or 9029. Hex types print two digits per byte. Types that are not plain numbers give an empty
    // text.
    struct Case {
        int type;
        uint32_t value;
        const char *expected;
    } cases[] = {
        {singleBit, 0, "0"}, {singleBit, 1, "1"},
        {unsigned8, 0x1FF, "255"}, {unsigned8Alt, 200, "200"},
        {signed8, 0xFF, "-1"}, {signed8Alt, 0xFFFFFF80, "-128"},
        {unsigned16, 0x12345, "9029"}, {signed16, 0xFFFF, "-1"},
        {unsigned32, 0xFFFFFFFF, "4294967295"}, {signed32, 0xFFFFFFFF, "-1"},
        {float32, realBits, "       1.50000"},
        {hex8, 0x5, "05"}, {hex8, 0x1AB, "AB"}, {hex16, 0xBEEF, "BEEF"}, {hex32, 0x1234, "00001234"},
        {none, 5, ""}, {hexArray, 5, ""}, {text, 5, ""}, {bcdTime, 0x1234, ""}, {maskedNumber, 5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatCompactValue(c.type, c.value), c.expected) << c.type;

    // The largest finite float needs 39 digits before the point, 45 characters in all, and must
    // not be cut.
    const float largest = 3.4028235e38f;
    std::memcpy(&realBits, &largest, 4);
    EXPECT_EQ(formatCompactValue(float32, realBits), "340282346638528859811704183484516925440.00000");
}

TEST_F(ValueFormatTest, AlarmTimeStamps)
{
    EXPECT_EQ(formatTimeStamp(1700000000, 0, clock), "14.11.2023 22:13:20");
    EXPECT_EQ(formatTimeStamp(1700000000, timeStampYmd, clock), "2023/11/14 22:13:20");
    EXPECT_EQ(formatTimeStamp(1700000000, timeStampMdy, clock), "11-14-2023 22:13:20");
    // With both flags set, the year-first order wins.
    EXPECT_EQ(formatTimeStamp(1700000000, timeStampYmd | timeStampMdy, clock), "2023/11/14 22:13:20");
    // Time 0 is printed as a date here, unlike in the trend texts, and a flag bit outside the two
    // orders changes nothing.
    EXPECT_EQ(formatTimeStamp(0, 0x20, clock), "01.01.1970 00:00:00");
}

TEST(Bcd, Conversions)
{
    EXPECT_EQ(bcdToBinary(0x1234), 1234);
    EXPECT_EQ(bcdToBinary(0x9999), 9999);
    EXPECT_EQ(bcdToBinary(0x0000), 0);
    // One digit above 9 in any of the four places makes the whole number invalid, which is
    // reported as -1.
    EXPECT_EQ(bcdToBinary(0x12A4), -1);
    EXPECT_EQ(bcdToBinary(0xA000), -1);
    EXPECT_EQ(bcdToBinary(0x000F), -1);
    // The plain conversion drops digits above the fourth. The checked one returns 0xFFFF instead,
    // which cannot be mistaken for a number because F is not a decimal digit.
    EXPECT_EQ(binaryToBcd(12345), 0x2345);
    EXPECT_EQ(binaryToBcdChecked(10000), 0xFFFF);
    EXPECT_EQ(binaryToBcdChecked(65535), 0xFFFF);
    // Covers each number that four digits can hold, there and back; both conversions must agree in
    // this range.
    for (uint16_t value = 0; value <= 9999; ++value) {
        const uint16_t bcd = binaryToBcd(value);
        // ASSERT ends the test at the first mismatch, where EXPECT could report thousands.
        ASSERT_EQ(bcdToBinary(bcd), value);
        ASSERT_EQ(binaryToBcdChecked(value), bcd);
    }
    EXPECT_EQ(binaryToBcd(1234), 0x1234);
}
