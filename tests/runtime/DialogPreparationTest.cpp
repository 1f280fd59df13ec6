// Dialog preparation on a running panel, through the full draw that enters a
// dialog layer: the time and date dialogs, the schedule, switching time, day
// selector, calendar and alarm editors, and the value entry with its clamp
// table, display object and PIN; the layers and modes that are not
// prepared, and work areas past the block. Then the schedule list texts of
// kinds 0..12 with the next-date search, and the renderer's list text objects
// that show them.
#include "PanelRun.h"

#include "graphics/DialogPreparation.h"
#include "package/EventRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vela {
namespace {

// The QByteArray constructor copies the bytes, so the vector can go out of scope or change
// afterwards without touching the loaded table.
QByteArray bytesOf(const std::vector<uint8_t> &records)
{
    return QByteArray(reinterpret_cast<const char *>(records.data()), int(records.size()));
}

// Fixture with one panel, five blank layers and twelve blank objects. Each test adjusts the record
// of the dialog layer, enters it through the navigator and then reads the work area in the system
// block, so the preparation is checked by what it leaves there and in the display object.
class DialogPreparationTest : public ::testing::Test {
protected:
    static constexpr uint16_t home = 1, dialog = 2;
    static constexpr uint32_t layerCount = 5, objectCount = 12;   // the PIN pop-up is layer 3
    static constexpr uint32_t firstObject = 4;      // the dialog's objects 4..8: the display is object 6
    static constexpr uint32_t display = firstObject + 2;
    static constexpr uint32_t source = 10;          // the object that opened the dialog
    // Byte addresses in the system block: the dialog's work area and the variable being edited.
    // They lie far enough apart that the longest run written at value, 40 bytes, ends well before
    // the work area.
    static constexpr uint32_t area = 3000, value = 400;

    // The package carries only the settings, so the object and layer tables are loaded here as
    // zeroed records. Whatever a test does not set therefore reads as 0, for example the dialog's
    // minimum or access level.
    void SetUp() override
    {
        panel = std::make_unique<PanelRun>(packPackage({{"settings.dat", settingsMember()}}));
        ASSERT_TRUE(panel->start());
        context = &panel->project->context();
        tables = &panel->project->tables();
        programs = &panel->project->timePrograms();
        tables->loadObjects(QByteArray(int(objectCount * objectRecordSize), '\0'));
        tables->loadLayers(QByteArray(int(layerCount * layerRecordSize), '\0'));
        const LayerRecord screen = layer(dialog);
        screen.setFirstObject(firstObject);
        screen.setObjectCount(5);
        screen.setLayerFlags(LayerFlag::dialog);
        screen.setDialogAddress(area);
        screen.setSourceAddress(value);
        // Object 10 lies outside the dialog's own objects 4..8, so changes to the opener and to
        // the display cannot be mixed up.
        screen.setDialogSource(source);
        setClock(2026, 12, 14, 9, 5);
    }

    // The record is returned by value but is a view: its setters write into the loaded table. That
    // is why layer(dialog).setDialogFlags() on a temporary has an effect, and why it lasts until a
    // later line sets the field again.
    LayerRecord layer(uint32_t index) { return *tables->runtimeRecords().layer(index); }
    ObjectRecord object(uint32_t index) { return *tables->runtimeRecords().object(index); }
    SystemBlock &block() { return context->systemBlock; }
    // Word k of the work area, which has eight words, 0..7.
    uint32_t word(uint32_t k) { return block().u32(area + 4 * k); }

    // The second is left alone; a test that depends on it has to set it itself.
    void setClock(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute)
    {
        block().setU32(SystemAddress::clockYear, year);
        block().setU32(SystemAddress::clockMonth, month);
        block().setU32(SystemAddress::clockDay, day);
        block().setU32(SystemAddress::clockHour, hour);
        block().setU32(SystemAddress::clockMinute, minute);
    }

    // The dialog entered from home with these dialogFlags, its work area
    // and the word after it full of 0x77 bytes beforehand.
    void enter(uint32_t flags, uint32_t mode = DrawMode::full)
    {
        // Going home first makes each call an entry from another layer, so the rows of a table can
        // call this repeatedly and start alike.
        panel->project->navigator().gotoLayer(home, DrawMode::full);
        layer(dialog).setDialogFlags(flags);
        // 36 bytes are the 32 of the work area plus one word. The pattern tells three outcomes
        // apart: 0x77777777 means untouched, 0 means cleared, and anything else was written by the
        // preparation. It has to be laid down before the dialog is entered, because that entry
        // does the preparing.
        std::memset(block().data() + area, 0x77, 36);
        panel->project->navigator().gotoLayer(dialog, mode);
    }

    std::unique_ptr<PanelRun> panel;
    // Borrowed from the project that panel owns, so these are valid only after SetUp has built the
    // panel and only as long as it lives.
    PanelContext *context = nullptr;
    ProjectTables *tables = nullptr;
    TimePrograms *programs = nullptr;
};

TEST_F(DialogPreparationTest, TimeAndDateDialogsHoldTheClockInBcd)
{
    // The top byte of the flags picks the dialog: 1 time, 2 date, 3 schedule, 4 switching time, 5
    // day selector, 6 calendar, 7 alarms. With 0 there it is a value entry.
    enter(0x01000000);
    EXPECT_EQ(word(0), 0x0905u) << "09:05";
    EXPECT_EQ(word(1), 0u) << "the rest of the work area is cleared";
    EXPECT_EQ(word(7), 0u);
    // Only the hour byte turns into 0xFF; the minute 05 stays, which gives 0xFF05.
    setClock(2026, 12, 14, 24, 5);
    enter(0x01000000);
    EXPECT_EQ(word(0), 0xFF05u) << "an hour of 24 is none";

    layer(dialog).setDialogValueType(ValueType::bcdDateYmd);
    enter(0x02000000);
    // From the top byte down the word holds day, month and year: 14, 12, 2026.
    EXPECT_EQ(word(0), 0x14122026u) << "14 December 2026";
    EXPECT_EQ(object(display).valueType(), ValueType::bcdDateYmd);
    // Four BCD digits cannot hold 12026, so the year half becomes 0xFFFF. The mask leaves day and
    // month out of the check.
    setClock(12026, 12, 14, 9, 5);
    enter(0x02000000);
    EXPECT_EQ(word(0) & 0xFFFF, 0xFFFFu) << "a year above 9999";
}

TEST_F(DialogPreparationTest, ValueEntryClampsByTypeAndSetsUpTheDisplay)
{
    // The stored value is read by its type, clamped to minimum..maximum and kept as a full 32-bit
    // word. The byte 0xFB must be sign-extended to -5 and clamped to -3; read as 251 it would end
    // at 3. Limits for float32 are the bit patterns of floats. The last column is the display's
    // value type afterwards: 6 for unsigned, 7 for signed, 8 for float, and 9, 10, 11 for hex of
    // 8, 16 and 32 bits.
    const struct {
        const char *what;
        uint8_t type;
        uint32_t stored, minimum, maximum;
        uint32_t entry;
        uint8_t displayType;
    } rows[] = {
        {"unsigned byte 250 within 0..100", ValueType::unsigned8, 250, 0, 100, 100, 6},
        {"unsigned byte inside", ValueType::unsigned8, 42, 0, 100, 42, 6},
        {"hex byte", ValueType::hex8, 3, 10, 20, 10, 9},
        {"signed byte -5 within -3..3", ValueType::signed8, 0xFB, uint32_t(-3), 3, uint32_t(-3), 7},
        {"unsigned 16-bit", ValueType::unsigned16, 0x1234, 0, 0xFFFF, 0x1234, 6},
        {"hex 16-bit", ValueType::hex16, 0x1234, 0, 0x100, 0x100, 10},
        {"signed 16-bit", ValueType::signed16, 0x8000, uint32_t(-100), 100, uint32_t(-100), 7},
        {"unsigned 32-bit", ValueType::unsigned32, 0xFFFFFFFF, 0, 1000, 1000, 6},
        {"hex 32-bit", ValueType::hex32, 7, 0, 9, 7, 11},
        {"signed 32-bit", ValueType::signed32, 50, uint32_t(-10), 10, 10, 7},
        {"float 2.5 within 0..1", ValueType::float32, bitsFromFloat(2.5f), bitsFromFloat(0.0f), bitsFromFloat(1.0f),
         bitsFromFloat(1.0f), 8},
        {"a type without a number", ValueType::systemText, 5, 0, 100, 0, 33},
    };
    object(display).setType(ObjectType::valueDisplay);
    // The opener's fields get values that all differ, so a field copied into the wrong place would
    // show up in the checks below.
    const ObjectRecord opener = object(source);
    opener.setScale(10);
    opener.setDecimals(1);
    opener.setOffset(3);
    opener.setColour2(4);
    opener.setTextOffset(99);
    for (const auto &row : rows) {
        // Reset for each row, so a type left by the previous row cannot pass for this one's. The
        // last row relies on it: a type without a number leaves the 33 in place.
        object(display).setValueType(33);
        layer(dialog).setDialogValueType(row.type);
        layer(dialog).setDialogMin(row.minimum);
        layer(dialog).setDialogMax(row.maximum);
        // All four bytes are written even for an 8-bit or 16-bit type, so nothing of the previous
        // row's value is left over.
        block().setU32(value, row.stored);
        enter(0);
        EXPECT_EQ(word(0), row.entry) << row.what;
        EXPECT_EQ(object(display).valueType(), row.displayType) << row.what;
        EXPECT_EQ(object(display).scale(), 10u) << row.what;
        EXPECT_EQ(object(display).decimals(), 1u) << row.what;
        EXPECT_EQ(object(display).offset(), 3u) << row.what;
        EXPECT_EQ(object(display).colour2(), 4u) << row.what;
        EXPECT_EQ(object(display).textOffset(), 99u) << row.what;
    }
    EXPECT_EQ(block().u32(value), 5u) << "the variable itself is not changed";

    // Without an opener the display shows the value plainly.
    layer(dialog).setDialogSource(objectCount);
    // Index 12 is one past the last object, so there is no opener. The display still carries scale
    // 10 and text offset 99 from the loop, and the preparation has to set them back to 0.
    enter(0);
    EXPECT_EQ(object(display).scale(), 0u);
    EXPECT_EQ(object(display).textOffset(), 0u);
}

TEST_F(DialogPreparationTest, BitsRunsTextsAndPins)
{
    layer(dialog).setDialogValueType(ValueType::singleBit);
    // 11 = 8 + 3, so the bit is bit 3 of the byte at value + 1, which is the mask 0x08 written
    // below.
    layer(dialog).setDialogBit(11);
    layer(dialog).setDialogMax(1);
    block().setU8(value + 1, 0x08);
    enter(0);
    EXPECT_EQ(word(0), 1u) << "bit 11 from the byte after the address";
    EXPECT_EQ(object(display).valueType(), 6);

    // Byte k holds k + 1, so each byte in the work area tells which offset it came from.
    for (uint32_t k = 0; k < 40; ++k)
        block().setU8(value + k, uint8_t(k + 1));
    layer(dialog).setDialogValueType(ValueType::hexArray);
    layer(dialog).setDialogLength(6);
    enter(0);
    // The first byte lands in the low end of the word, and the fourth stays 0 because the area is
    // cleared before the copy.
    EXPECT_EQ(word(0), 0x00030201u) << "three bytes for six hex digits";
    EXPECT_EQ(object(display).valueType(), 12);
    // 1000 digits would be 500 bytes, but only 32 fit. The last word then holds the bytes 29..32,
    // which are 0x1D..0x20.
    layer(dialog).setDialogLength(1000);
    enter(0);
    EXPECT_EQ(word(7), 0x201F1E1Du) << "a long run stops at the work area's end";
    EXPECT_EQ(block().u8(area + 32), 0x77) << "the byte after it is not written";

    object(display).setValueType(13);
    layer(dialog).setDialogValueType(ValueType::text);
    // The length is still 1000 here, so the text too is cut at 32 bytes.
    enter(0);
    EXPECT_EQ(word(7), 0x201F1E1Du);
    EXPECT_EQ(object(display).valueType(), 13);

    context->settings.setAccessCode(4, 4711);
    // The login has to come before the entry: a layer whose level has a code and is not granted
    // leads to the PIN pop-up, and the dialog would not be prepared.
    panel->project->navigator().login(4);   // the screen asks for the level it changes
    layer(dialog).setAccessLevel(4);
    layer(dialog).setDialogValueType(ValueType::unsigned32);
    layer(dialog).setDialogMax(99999999);
    // 1234 lies within 0..99999999, so the clamp cannot be what makes the entry 0 below; the flag
    // 0x8000 does that.
    block().setU32(value, 1234);
    enter(0x8000);
    EXPECT_EQ(block().u32(value), 1234u) << "the level's code is not copied into the block";
    EXPECT_EQ(word(0), 0u) << "the new code starts empty: the current one is not shown";
    EXPECT_EQ(object(display).valueType(), 6);
}

TEST_F(DialogPreparationTest, ScheduleDialogsCopyTheRecordAndReadTheCopy)
{
    std::vector<uint8_t> schedules(2 * scheduleRecordSize);
    // A view into the vector at record 1. Schedule 0 stays blank, so a preparation that ignored
    // the dialog's index would copy an entry count of 0.
    const ScheduleRecord second(schedules.data() + scheduleRecordSize);
    second.setEntryCount(3);
    second.setHour(2, 7);
    second.setMinute(2, 30);
    second.setDayCode(2, 8);
    second.setHour(1, anyHour);
    second.setMinute(1, 45);
    programs->loadSchedules(bytesOf(schedules));
    layer(dialog).setDialogIndex(1);

    // This case has to run before the one that copies: once the working copy holds three entries,
    // an entry count of 0 could no longer show that nothing was copied.
    layer(dialog).setDialogParam(0x02000000);
    enter(0x03000000);
    EXPECT_EQ(word(0), 0xFFFFFFFFu);
    EXPECT_EQ(word(1), 0xFFFFFFFFu);
    EXPECT_EQ(word(2), 0u);
    EXPECT_EQ(programs->scheduleCopy().entryCount(), 0u) << "no schedule to edit: nothing copied";
    layer(dialog).setDialogParam(0);
    enter(0x03000000);
    EXPECT_EQ(programs->scheduleCopy().entryCount(), 3u);

    // The parameter is the entry's number. Entry 2 at 07:30 gives 0x0730 in BCD, and the any-hour
    // mark gives 0xFF in the hour byte. Entry 64 is out of range and yields 0. Bit 31 means no
    // entry even though the low bits name entry 2, whose day code is 8.
    const struct {
        const char *what;
        uint32_t flags, param, entry;
    } rows[] = {
        {"switching time", 0x04002000, 2, 0x0730},      {"every hour", 0x04002000, 1, 0xFF45},
        {"day selector", 0x05000000, 2, 8},             {"entry past the 64", 0x04002000, 64, 0},
        {"no entry", 0x05000000, 0x80000002, 0},
    };
    for (const auto &row : rows) {
        layer(dialog).setDialogParam(row.param);
        enter(row.flags);
        EXPECT_EQ(word(0), row.entry) << row.what;
    }
}

TEST_F(DialogPreparationTest, CalendarAndAlarmDialogs)
{
    std::vector<uint8_t> calendars(2 * calendarRecordSize);
    // Only calendar 1 gets the mark, so finding day 77 in the working copy shows that the dialog's
    // index chose the calendar.
    CalendarRecord(calendars.data() + calendarRecordSize).mark(77);
    programs->loadCalendars(bytesOf(calendars));
    layer(dialog).setDialogIndex(1);
    enter(0x06000000);
    EXPECT_EQ(std::vector<uint32_t>({word(0), word(1), word(2), word(3), word(4), word(5), word(6)}),
              std::vector<uint32_t>({2026, 11, 20, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
    EXPECT_TRUE(programs->calendarCopy().marked(77));
    // Option 0x10 turns word 3 from all ones to 0.
    layer(dialog).setDialogOptions(0x10);
    enter(0x06000000);
    EXPECT_EQ(word(3), 0u);

    layer(dialog).setDialogIndex(5);
    // The calendar's option is still set in the layer record and has to be taken back before the
    // next dialog.
    layer(dialog).setDialogOptions(0);
    enter(0x07000000);
    EXPECT_EQ(std::vector<uint32_t>({word(0), word(1), word(6)}), std::vector<uint32_t>({5, 0, 0}));
    // Bit 31 of the options changes word 1 from 0 to all ones; the index in word 0 is the same in
    // both modes.
    layer(dialog).setDialogOptions(0x80000000);
    enter(0x07000000);
    EXPECT_EQ(std::vector<uint32_t>({word(0), word(1), word(6)}), std::vector<uint32_t>({5, 0xFFFFFFFF, 0}));
}

TEST_F(DialogPreparationTest, WhatIsNotPrepared)
{
    // Going by the draw mode alone: the layer is still a dialog layer here, yet the fill pattern
    // survives.
    enter(0x01000000, DrawMode::enterNoDialog);
    EXPECT_EQ(word(0), 0x77777777u) << "entered without the preparation";
    layer(dialog).setLayerFlags(0);
    enter(0x01000000);
    EXPECT_EQ(word(0), 0x77777777u) << "not a dialog layer";

    layer(dialog).setLayerFlags(LayerFlag::dialog);
    // Only 16 bytes are left before the end of the block, while a work area takes 32. A prepared
    // time dialog would hold 0x0905 at this address; the 0 below shows that it was not written.
    layer(dialog).setDialogAddress(SystemBlock::size - 16);
    enter(0x01000000);   // must neither read nor write past the block
    EXPECT_EQ(block().u32(SystemBlock::size - 16), 0u);

    // The PIN pop-up keeps the level it asks for, dialog layer or not.
    const uint32_t pinLayer = tables->lastLayer() - 1;
    // The pop-up is made to look like a dialog with the same work area. Preparing it as one would
    // clear the area, and word 1, which holds the level 3 asked for, would be lost.
    layer(pinLayer).setLayerFlags(LayerFlag::dialog);
    layer(pinLayer).setDialogAddress(area);
    layer(home).setAccessLevel(3);
    context->settings.setAccessCode(3, 1234);
    panel->project->navigator().gotoLayer(home, DrawMode::full);
    ASSERT_EQ(panel->project->navigator().currentLayer(), pinLayer);
    EXPECT_EQ(word(1), 3u);
}

// Schedule 1 named "Heating" with calendar 0 ("Winter") and three entries;
// schedule 0 without a calendar.
class ScheduleTextTest : public DialogPreparationTest {
protected:
    void SetUp() override
    {
        // Has to run first: it builds the panel and sets the pointers used below.
        DialogPreparationTest::SetUp();
        std::vector<uint8_t> calendars(calendarRecordSize);
        std::memcpy(calendars.data(), "Winter", 6);
        const CalendarRecord winter(calendars.data());
        winter.mark(dayIndex(2026, 12, 16));   // a Wednesday
        winter.mark(dayIndex(2026, 12, 20));   // a Sunday
        winter.mark(dayIndex(2105, 3, 2));     // a Monday (2100 is no leap year here)
        programs->loadCalendars(bytesOf(calendars));

        QByteArray events(int(eventRecordSize), '\0');
        std::memcpy(events.data(), "Comfort", 7);
        tables->loadEvents(events);

        std::vector<uint8_t> schedules(2 * scheduleRecordSize);
        const ScheduleRecord none(schedules.data());
        // Without a calendar the name reads "None", the calendar number "00", and the next-date
        // kinds 5..7 are empty.
        none.setCalendarIndex(noCalendar);
        none.setEntryCount(1);
        const ScheduleRecord heating(schedules.data() + scheduleRecordSize);
        std::memcpy(heating.data() + ScheduleOffset::scheduleName, "Heating", 7);
        // Day texts are 16 bytes apart and picked by day code. Only the text of code 7 is filled,
        // so entry 0 shows "Workdays" and entry 1, with code 6, shows nothing.
        std::memcpy(heating.data() + ScheduleOffset::dayTexts + 16 * 7, "Workdays", 8);
        heating.setCalendarIndex(0);
        heating.setEntryCount(4);
        // Each row is day code, hour, minute, second. As the date searches below show, code 7 is a
        // workday, 6 a Sunday, 0 a Monday and 9 any day. The hour 255 is shown as "**".
        const uint8_t entries[4][4] = {{7, 6, 30, 15}, {6, 255, 45, 0}, {0, 22, 0, 0}, {9, 8, 5, 59}};
        for (uint32_t i = 0; i < 4; ++i) {
            heating.setDayCode(i, entries[i][0]);
            heating.setHour(i, entries[i][1]);
            heating.setMinute(i, entries[i][2]);
            heating.setSecond(i, entries[i][3]);
            heating.setEventIndex(i, i == 0 ? 0 : -1);
        }
        // Replaces the -1 from the loop. Only one event is loaded, so index 7 names none, and the
        // text is "-" just as for -1.
        heating.setEventIndex(3, 7);   // past the events
        programs->loadSchedules(bytesOf(schedules));
    }

    std::string text(uint32_t schedule, uint8_t kind, uint32_t position)
    {
        return scheduleListText(*programs, *tables, block(), schedule, kind, position);
    }
};

TEST_F(ScheduleTextTest, KindsOfText)
{
    // Kinds 1 and 3 show numbers counted from 1: schedule 1 reads "02" and calendar 0 reads "01".
    // Kinds 4, 8 and 11 depend on the position and are empty at 64, the first position past the
    // entries.
    const struct {
        uint32_t schedule;
        uint8_t kind;
        uint32_t position;
        const char *text;
    } rows[] = {
        {1, 0, 0, "Heating"},  {1, 1, 0, "02"},       {1, 2, 0, "Winter"},   {1, 3, 0, "01"},
        {1, 4, 0, "Workdays"}, {1, 4, 1, ""},         {1, 8, 0, "06"},       {1, 9, 0, "30"},
        {1, 8, 1, "**"},       {1, 10, 0, "15"},      {1, 11, 0, "Comfort"}, {1, 11, 1, "-"},
        {1, 11, 3, "-"},       {1, 12, 0, "00"},      {1, 12, 1, "00"},      {0, 2, 0, "None"},
        {0, 3, 0, "00"},       {0, 5, 0, ""},         {0, 6, 0, ""},         {0, 7, 0, ""},
        {1, 13, 0, ""},        {1, 8, 64, ""},        {1, 4, 64, ""},        {1, 11, 64, ""},
        // Kinds without a position answer at any position.
        {1, 0, 64, "Heating"}, {1, 1, 200, "02"},     {1, 2, 64, "Winter"},  {1, 3, 64, "01"},
        {1, 12, 64, "00"},
        // Schedule 2 is the working copy, here of schedule 1; 3 is none.
        {2, 0, 0, "Heating"},  {2, 8, 0, "06"},       {2, 1, 0, "03"},       {3, 0, 0, ""},
    };
    // Index 2 is the first past the two loaded schedules and stands for the working copy, so the
    // copy has to be made before the rows that read it.
    programs->copyScheduleForEditing(1);
    for (const auto &row : rows)
        EXPECT_EQ(text(row.schedule, row.kind, row.position), row.text)
            << "schedule " << row.schedule << " kind " << int(row.kind) << " at " << row.position;
}

TEST_F(ScheduleTextTest, NextDateFromTodayByDayCode)
{
    // The search starts at the clock's date and takes the first marked day that fits the entry's
    // day code. From 17 December the mark on the 16th is past, so any day gives the 20th. Neither
    // of the 2026 marks is a Monday, so that search runs on to 2105; counting 2100 as a leap year
    // would shift the weekday by one and miss it.
    const struct {
        const char *what;
        uint32_t year, month, day;
        uint32_t position;
        const char *date;   // year, month, day of kinds 5, 6, 7
    } rows[] = {
        {"workdays from Monday 14 December", 2026, 12, 14, 0, "2026 12 16"},
        {"Sundays", 2026, 12, 14, 1, "2026 12 20"},
        {"the day itself counts", 2026, 12, 20, 1, "2026 12 20"},
        {"Mondays: past 2100 by the Gregorian calendar", 2026, 12, 14, 2, "2105 03 02"},
        {"any day", 2026, 12, 17, 3, "2026 12 20"},
        {"from before 1980", 1975, 6, 1, 3, "2026 12 16"},
        {"nothing after it", 2105, 3, 3, 3, "  "},
        {"after 2107", 2108, 1, 1, 3, "  "},
    };
    for (const auto &row : rows) {
        setClock(row.year, row.month, row.day, 0, 0);
        // The three kinds are joined by blanks, so when no date is found and all of them are
        // empty, two blanks remain.
        const std::string shown =
            text(1, 5, row.position) + " " + text(1, 6, row.position) + " " + text(1, 7, row.position);
        EXPECT_EQ(shown, row.date) << row.what;
    }
}

// Every kind but the three dialogs and 250..252 is a schedule text whose
// periodic entry starts at second 0, so it comes back by the clock's second 30.
TEST_F(ScheduleTextTest, AListTextShowsItsKindAndComesBackEvery30Seconds)
{
    const ObjectRecord list = object(firstObject);
    list.setType(ObjectType::listText);
    list.setTextOffset(1);
    list.setLinkLayer(0);
    // Makes the layer a plain screen, so no dialog preparation takes place in these draws.
    layer(dialog).setLayerFlags(0);
    // 249 and 250 are the two sides of the limit. Kind 13 has an empty text and is queued all the
    // same.
    const struct {
        uint8_t kind;
        bool queued;
    } rows[] = {{0, true}, {12, true}, {13, true}, {249, true}, {250, false}, {251, false}, {252, false}};
    for (const auto &row : rows) {
        list.setCount(row.kind);
        // A second other than 0 shows that the entry's start is fixed and not taken from the
        // clock.
        block().setU32(SystemAddress::clockSecond, 17);
        panel->project->navigator().gotoLayer(dialog, DrawMode::full);
        size_t periodic = 0;
        // The queue may hold other requests too, so only periodic ones are counted. Finding
        // exactly one, or none from 250 on, also shows that the entry of the row before is gone
        // once the layer is entered again.
        for (size_t k = 0; k < context->redrawQueue.size(); ++k) {
            const RedrawEntry entry = context->redrawQueue.entry(k);
            if (entry.requestType != RequestType::periodicDraw)
                continue;
            ++periodic;
            EXPECT_EQ(entry.periodSeconds, 30) << int(row.kind);
            EXPECT_EQ(entry.lastSecond, 0) << int(row.kind);
            EXPECT_EQ(entry.layerIndex, dialog);
            EXPECT_EQ(entry.drawMode, 0u);
            EXPECT_EQ(entry.lastObject, 0u);
        }
        EXPECT_EQ(periodic, row.queued ? 1u : 0u) << int(row.kind);
    }
}

} // namespace
} // namespace vela
