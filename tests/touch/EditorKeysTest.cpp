// The calendar and schedule editors' keys on a running panel, pressed as key
// objects of the current screen: the month shown and its limit bits, marking
// by day, row, column, month and year (ISO weeks, weekdays, the whole range),
// the set, clear and toggle modes; paging, event and calendar stepping, the
// entry pop-ups with the saved work area and the editor's origin; the day
// code keys; OK writing the working copies back (sorted), a switching time's
// check, and back dropping the edit.
#include "PanelRun.h"
#include "TraceRecorder.h"

#include "package/BlockCodec.h"
#include "package/EventRecords.h"
#include "touch/EditorKeys.h"
#include "touch/ScreenActions.h"

#include <QDate>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vela {
namespace {

// What the sound trace holds after a refused entry. Tests compare the whole list, so a second tone
// would fail them as well.
const std::vector<std::string> errorBeep = {"tone 1000 200"};

// The fixture runs a real panel on a package with nothing but settings and loads the tables by
// hand. Tests show an editor screen, put values into its work area or the working copy, press a
// key and read both back.
class EditorKeysTest : public ::testing::Test {
protected:
    // Screens: 1 home, 3 the editor, 4 the day-code pop-up (editor + 1),
    // 5 the time pop-up (editor + 2), 6 start, 9 standby.
    static constexpr uint16_t home = 1, editor = 3, dayPopup = 4, timePopup = 5, start = 6;
    // The key object is the last of the four objects, and ten layers make index 9 valid.
    static constexpr uint32_t layerCount = 10, objectCount = 4, keyObject = 3;
    // The work area is a row of 32-bit words. The calendar editor uses word 0 for the year, word 1
    // for the month counted from 0 and word 2 for the mode; the schedule editor keeps its page in
    // word 2.
    static constexpr uint32_t area = 2000;   // the editor's work area
    static constexpr uint32_t calendarCount = 2, eventCount = 3;

    void SetUp() override
    {
        // The package holds no tables, so objects, layers, events and calendars are loaded below,
        // once the panel has started. Until then the helpers have no records to work on.
        panel = std::make_unique<PanelRun>(packPackage({{"settings.dat", settingsMember()}}));
        panel->project->setTrace(&sounds);
        ASSERT_TRUE(panel->start());
        ProjectClass &project = *panel->project;
        context = &project.context();
        tables = &project.tables();
        programs = &project.timePrograms();
        navigator = &project.navigator();
        // Zeroed records are enough, since each test sets the fields it needs.
        tables->loadObjects(QByteArray(int(objectCount * objectRecordSize), '\0'));
        tables->loadLayers(QByteArray(int(layerCount * layerRecordSize), '\0'));
        context->settings.setStartScreen(start);
        // Events 0 and 1 of group 5, event 2 of group 7.
        std::vector<uint8_t> events(eventCount * eventRecordSize, 0);
        for (uint32_t e = 0; e < eventCount; ++e)
            qToLittleEndian<uint32_t>(e == 2 ? 7 : 5, events.data() + e * eventRecordSize + EventOffset::eventGroup);
        tables->loadEvents(QByteArray(reinterpret_cast<const char *>(events.data()), int(events.size())));
        programs->loadCalendars(QByteArray(int(calendarCount * calendarRecordSize), '\0'));
        // These actions work on the panel's own parts, so a key pressed through them changes the
        // same tables, working copies and screens that the tests read.
        actions = std::make_unique<ScreenActions>(*context, *tables, *navigator, project.datapoints(),
                                                  project.eventPerformer(), project.sound(), project.alarmKeys(),
                                                  project.editorKeys(), project.samplings());
    }

    // The record is a view of the table, so a setter called on the returned value changes the
    // layer itself.
    LayerRecord layer(uint32_t index) { return *tables->runtimeRecords().layer(index); }
    SystemBlock &block() { return context->systemBlock; }
    // Reads word k of the work area at its usual address, even when a test has pointed the editor
    // somewhere else.
    uint32_t word(uint32_t k) { return block().u32(area + 4 * k); }

    // One object serves for all keys: its type, style and key code are written before each press.
    // The key acts on the screen shown at that moment, so the right screen has to be open first.
    void press(uint16_t key)
    {
        const ObjectRecord object = *tables->runtimeRecords().object(keyObject);
        object.setType(ObjectType::touchAction);
        object.setStyle(2);
        object.setKeyCode(key);
        actions->actionObject(keyObject, batch);
    }

    // The calendar editor shown at `month` (1..12) of `year` with `mode`.
    void showCalendar(uint32_t year, uint32_t month, uint32_t mode)
    {
        // Home is shown first so that the editor has a screen to return to; the tests of OK expect
        // to end there.
        navigator->gotoLayer(home, DrawMode::full);
        LayerRecord screen = layer(editor);
        screen.setDialogFlags(0x06000000);
        screen.setDialogAddress(area);
        // The dialog index picks the calendar that OK writes to, here the second of two.
        screen.setDialogIndex(1);
        navigator->gotoLayer(editor, DrawMode::full);
        // The words are written once the editor is open, so the next key finds the test's values.
        // March is passed as 3 and stored as 2. The calendar working copy is left as it was, marks
        // included.
        block().setU32(area, year);
        block().setU32(area + 4, month - 1);
        block().setU32(area + 8, mode);
    }

    // The schedule editor with a working copy of `entries` switching times.
    ScheduleRecord showSchedule(uint32_t entries)
    {
        navigator->gotoLayer(home, DrawMode::full);
        LayerRecord screen = layer(editor);
        screen.setDialogFlags(0x03000000);
        screen.setDialogAddress(area);
        screen.setDialogIndex(0);
        // The pop-up test computes its centre from this origin.
        screen.setOriginX(40);
        screen.setOriginY(70);
        navigator->gotoLayer(editor, DrawMode::full);
        const ScheduleRecord copy = programs->scheduleWorkingCopy();
        copy.setEntryCount(entries);
        // Only event 2 belongs to group 7, so stepping through events has a single stop besides
        // none.
        copy.setEditorEventGroup(7);
        // All 64 entries are set, not just those in use, because a zeroed index would mean event 0
        // and not none.
        for (uint32_t i = 0; i < 64; ++i)
            copy.setEventIndex(i, -1);
        copy.setCalendarIndex(-1);
        block().setU32(area + 8, 0);
        // Drops what opening the screen may have played, so a test sees only the sounds of its own
        // keys.
        sounds.clear();
        return copy;
    }

    // The days of `year` that the calendar working copy marks.
    std::vector<QDate> markedIn(int year)
    {
        std::vector<QDate> days;
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1))
            if (programs->calendarCopy().marked(dayIndex(day.year(), day.month(), day.day())))
                days.push_back(day);
        return days;
    }
    // Counts marks over the whole index range. Used next to markedIn, it shows that nothing
    // outside the year was touched.
    int markedBits()
    {
        int bits = 0;
        for (int64_t day = 0; day < dayIndexLimit; ++day)
            bits += programs->calendarCopy().marked(day);
        return bits;
    }

    // Declared before the panel and therefore destroyed after it, since the project keeps using
    // this recorder as its trace.
    TraceRecorder sounds{TraceKind::sounds};
    std::unique_ptr<PanelRun> panel;
    PanelContext *context = nullptr;
    ProjectTables *tables = nullptr;
    TimePrograms *programs = nullptr;
    ScreenNavigator *navigator = nullptr;
    // Declared after the panel, so it goes first and does not outlive the parts it refers to.
    std::unique_ptr<ScreenActions> actions;
    SendBatch batch{touchBatchCaps};
};

TEST_F(EditorKeysTest, March2024MarksTheMonthAndItsFirstCell)
{
    // Weekdays count from Monday as 0, so Friday is 4. That makes 1 March the cell at offset 4 in
    // the first row, on which the key below depends.
    ASSERT_EQ(makeDate(2024, 3, 1).weekday, 4) << "1 March 2024 is a Friday";
    showCalendar(2024, 3, CalendarMode::set);
    press(EditorKey::wholeMonth);
    std::vector<QDate> expected;
    for (int d = 1; d <= 31; ++d)
        expected.push_back(QDate(2024, 3, d));
    EXPECT_EQ(markedIn(2024), expected);
    EXPECT_EQ(markedBits(), 31);

    programs->copyCalendarForEditing(0);   // a clear copy again
    press(EditorKey::firstCell + 4);
    EXPECT_EQ(markedIn(2024), std::vector<QDate>{QDate(2024, 3, 1)});
    // A cell key marks its day even when that day belongs to the neighbouring month, unlike the
    // row and column keys in the next test.
    press(EditorKey::firstCell);            // the grid's first cell: Monday 26 February
    EXPECT_EQ(markedIn(2024), (std::vector<QDate>{QDate(2024, 2, 26), QDate(2024, 3, 1)}));
}

TEST_F(EditorKeysTest, RowsAndColumnsMarkOnlyTheDaysOfTheMonth)
{
    // The grid starts on Monday 26 February. Row 5 begins 35 days later, on 1 April, so it has no
    // day of March and marks nothing, while row 0 has only three.
    const struct {
        const char *what;
        uint16_t key;
        std::vector<QDate> marked;
    } rows[] = {
        {"first row: 26 February to 3 March", EditorKey::firstWeekRow,
         {QDate(2024, 3, 1), QDate(2024, 3, 2), QDate(2024, 3, 3)}},
        {"last row: 1 to 7 April", EditorKey::firstWeekRow + 5, {}},
        {"Monday column", EditorKey::firstWeekdayColumn,
         {QDate(2024, 3, 4), QDate(2024, 3, 11), QDate(2024, 3, 18), QDate(2024, 3, 25)}},
        {"Friday column", EditorKey::firstWeekdayColumn + 4,
         {QDate(2024, 3, 1), QDate(2024, 3, 8), QDate(2024, 3, 15), QDate(2024, 3, 22), QDate(2024, 3, 29)}},
        {"keys 87..91 mark nothing", 89, {}},
    };
    for (const auto &row : rows) {
        // Showing the editor does not clear the working copy, so each row starts by copying the
        // empty calendar 0; otherwise the marks of the row before would remain.
        programs->copyCalendarForEditing(0);
        showCalendar(2024, 3, CalendarMode::set);
        press(row.key);
        EXPECT_EQ(markedIn(2024), row.marked) << row.what;
    }
}

TEST_F(EditorKeysTest, TheModeSetsClearsOrToggles)
{
    // Mode 0 has neither the set nor the clear bit, which makes the keys toggle.
    showCalendar(2024, 3, 0);
    press(EditorKey::firstCell + 4);
    EXPECT_EQ(markedIn(2024).size(), 1u) << "toggled on";
    press(EditorKey::firstCell + 4);
    EXPECT_TRUE(markedIn(2024).empty()) << "toggled off";
    block().setU32(area + 8, CalendarMode::set);
    press(EditorKey::wholeMonth);
    press(EditorKey::wholeMonth);
    EXPECT_EQ(markedIn(2024).size(), 31u) << "setting twice leaves them set";
    block().setU32(area + 8, CalendarMode::clear);
    // The second row lies wholly inside March, so 31 less 7 leaves 24.
    press(EditorKey::firstWeekRow + 1);   // 4..10 March
    EXPECT_EQ(markedIn(2024).size(), 24u);
    EXPECT_FALSE(programs->calendarCopy().marked(dayIndex(2024, 3, 4)));
}

TEST_F(EditorKeysTest, MonthKeysPassTheLimitsAndSetTheirBits)
{
    // The limit bit says that the first month is shown, but it does not stop the key: the display
    // still moves on to December 1979.
    showCalendar(1980, 1, CalendarMode::set | CalendarMode::atFirstMonth);
    press(EditorKey::previousMonth);
    EXPECT_EQ(word(0), 1979u);
    EXPECT_EQ(word(1), 11u) << "December 1979";
    EXPECT_EQ(word(2), CalendarMode::set) << "not at January 1980 any more";

    // The grid of December 1979 ends with 1..6 January 1980: only those
    // days have bits.
    press(EditorKey::wholeMonth);
    press(EditorKey::firstCell + 5);   // Saturday 1 December 1979
    // Neither the month key nor the cell key marks anything, because the calendar's days begin
    // with 1 January 1980.
    EXPECT_EQ(markedBits(), 0);
    // The grid starts on 26 November 1979. Its last cell is 41 days later, which is 6 January 1980
    // and has a bit again.
    press(EditorKey::calendarLast);    // the last cell: Sunday 6 January 1980
    EXPECT_EQ(markedIn(1980), std::vector<QDate>{QDate(1980, 1, 6)});

    press(EditorKey::nextMonth);
    EXPECT_EQ(word(0), 1980u);
    EXPECT_EQ(word(1), 0u);
    EXPECT_EQ(word(2), CalendarMode::set | CalendarMode::atFirstMonth);

    showCalendar(2098, 12, 0);
    // A year key keeps the month, so December 2098 becomes December 2099, the last month, and its
    // bit is set.
    press(EditorKey::nextYear);
    EXPECT_EQ(word(0), 2099u);
    EXPECT_EQ(word(2), CalendarMode::atLastMonth);
    press(EditorKey::nextMonth);
    // The display may pass the upper limit too. In January 2100 the bit for the last month is
    // gone.
    EXPECT_EQ(word(0), 2100u);
    EXPECT_EQ(word(1), 0u);
    EXPECT_EQ(word(2), 0u);
    press(EditorKey::previousYear);
    EXPECT_EQ(word(0), 2099u);
}

TEST_F(EditorKeysTest, YearKeysFollowIsoWeeksAndWeekdays)
{
    // Qt's calendar gives the expected days, so the panel's own week and weekday arithmetic is
    // checked against a separate one. The keys run from 75 for every day to 86 for Sundays, with
    // the weekdays from 80 on.
    const struct {
        const char *what;
        uint16_t key;
        bool (*takes)(const QDate &);
    } rows[] = {
        {"every day", 75, [](const QDate &) { return true; }},
        {"even weeks", 76, [](const QDate &d) { return d.weekNumber() % 2 == 0; }},
        {"odd weeks", 77, [](const QDate &d) { return d.weekNumber() % 2 == 1; }},
        {"Monday to Friday", 78, [](const QDate &d) { return d.dayOfWeek() <= 5; }},
        {"weekend", 79, [](const QDate &d) { return d.dayOfWeek() >= 6; }},
        {"Wednesdays", 82, [](const QDate &d) { return d.dayOfWeek() == 3; }},
        {"Sundays", 86, [](const QDate &d) { return d.dayOfWeek() == 7; }},
    };
    for (const auto &row : rows) {
        programs->copyCalendarForEditing(0);
        showCalendar(2021, 6, CalendarMode::set);
        press(row.key);
        std::vector<QDate> expected;
        for (QDate day(2021, 1, 1); day.year() == 2021; day = day.addDays(1))
            if (row.takes(day))
                expected.push_back(day);
        EXPECT_EQ(markedIn(2021), expected) << row.what;
        // A week can reach into the next year, so this count shows that its days there stay
        // unmarked.
        EXPECT_EQ(markedBits(), int(expected.size())) << row.what << ": no day outside 2021";
    }
    // 2021 opens in week 53 of 2020 and ends in week 52, whose last two days
    // fall in 2022: the even weeks hold 25 x 7 + 5 days of it.
    programs->copyCalendarForEditing(0);
    // The copy is empty again, but the editor still shows 2021 in set mode from the last pass of
    // the loop.
    press(76);
    EXPECT_EQ(markedIn(2021).size(), 180u);
    // 3 January belongs to week 53 of the year before, which is odd, although it lies in 2021.
    EXPECT_FALSE(programs->calendarCopy().marked(dayIndex(2021, 1, 3))) << "week 53";
}

TEST_F(EditorKeysTest, TheWholeRangeCoversEveryDayFrom1980To2099)
{
    showCalendar(2024, 3, CalendarMode::set | CalendarMode::wholeRange);
    press(EditorKey::yearEveryDay);
    // 120 years of 365 days make 43800, and the 30 leap years from 1980 to 2096 add a day each.
    EXPECT_EQ(markedBits(), 43830);
    EXPECT_TRUE(programs->calendarCopy().marked(dayIndex(2099, 12, 31)));
    EXPECT_TRUE(programs->calendarCopy().marked(dayIndex(2096, 2, 29)));
    EXPECT_FALSE(programs->calendarCopy().marked(dayIndex(2100, 1, 1)));

    block().setU32(area + 8, CalendarMode::clear | CalendarMode::wholeRange);
    // In this mode a year key acts on all years of the range and not only on the one shown, so
    // every Monday from 1980 on loses its mark.
    press(80);   // every Monday cleared
    int mondays = 0;
    for (QDate day(1980, 1, 1); day.year() < 2100; day = day.addDays(1))
        mondays += day.dayOfWeek() == 1;
    EXPECT_EQ(markedBits(), 43830 - mondays);
    // The year in the work area is not used as a counter for the range; it still reads 2024
    // afterwards.
    EXPECT_EQ(word(0), 2024u) << "the display stays";
}

TEST_F(EditorKeysTest, AWorkAreaPastTheBlockIsLeftAlone)
{
    showCalendar(2024, 3, CalendarMode::set);
    // Only two words fit between this address and the end of the block, so the mode in word 2
    // would lie outside.
    layer(editor).setDialogAddress(SystemBlock::size - 8);
    press(EditorKey::wholeMonth);
    press(EditorKey::nextYear);
    EXPECT_EQ(markedBits(), 0);
    showSchedule(3);
    // Adding 8 for the page word wraps to 0 in 32 bits, so a range check on the sum alone would
    // take this address for a valid one.
    layer(editor).setDialogAddress(0xFFFFFFF8);
    press(EditorKey::firstNextEvent);
    EXPECT_EQ(programs->scheduleCopy().eventIndex(0), -1);
}

TEST_F(EditorKeysTest, EventKeysStepThroughTheSchedulesGroupOnly)
{
    showSchedule(3);
    // With group 7 only event 2 counts, so both directions alternate between it and none. Events 0
    // and 1 of group 5 are passed over.
    const std::vector<std::pair<uint16_t, int32_t>> steps = {
        {EditorKey::firstNextEvent, 2},      {EditorKey::firstNextEvent, -1},
        {EditorKey::firstPreviousEvent, 2},  {EditorKey::firstPreviousEvent, -1},
    };
    for (const auto &[key, expected] : steps) {
        press(key);
        EXPECT_EQ(programs->scheduleCopy().eventIndex(0), expected) << "key " << key;
    }
    // An index past the table counts as none; the row picks the entry.
    programs->scheduleWorkingCopy().setEventIndex(1, 5000);
    press(EditorKey::firstNextEvent + 1);
    EXPECT_EQ(programs->scheduleCopy().eventIndex(1), 2);
    // A group no event has: every step ends at none.
    programs->scheduleWorkingCopy().setEditorEventGroup(9);
    // The first step leaves event 2, which is not in group 9, and the second starts from none.
    // Both end at none, so a search without a match does come to an end.
    press(EditorKey::firstPreviousEvent + 1);
    EXPECT_EQ(programs->scheduleCopy().eventIndex(1), -1);
    press(EditorKey::firstPreviousEvent + 1);
    EXPECT_EQ(programs->scheduleCopy().eventIndex(1), -1);
}

TEST_F(EditorKeysTest, CalendarKeysWrapThroughNone)
{
    showSchedule(1);
    // With two calendars the cycle has three stops: none, 0 and 1. The start is none, which
    // showSchedule sets.
    const std::vector<std::pair<uint16_t, int32_t>> steps = {
        {EditorKey::nextCalendar, 0},     {EditorKey::nextCalendar, 1},     {EditorKey::nextCalendar, -1},
        {EditorKey::previousCalendar, 1}, {EditorKey::previousCalendar, 0}, {EditorKey::previousCalendar, -1},
    };
    for (const auto &[key, expected] : steps) {
        press(key);
        EXPECT_EQ(programs->scheduleCopy().calendarIndex(), expected) << "key " << key;
    }
}

TEST_F(EditorKeysTest, PagesStayAmongThePagesTheEntriesFill)
{
    showSchedule(10);   // two pages
    // A page has 8 rows, so 10 entries fill pages 0 and 1. Each direction is pressed once more
    // than it can move, to show that the page stops at the end and does not wrap.
    const std::vector<std::pair<uint16_t, uint32_t>> steps = {
        {EditorKey::nextPage, 1}, {EditorKey::nextPage, 1}, {EditorKey::previousPage, 0}, {EditorKey::previousPage, 0}};
    for (const auto &[key, expected] : steps) {
        press(key);
        EXPECT_EQ(word(2), expected) << "key " << key;
    }
    // A page far past the last acts on the last page: row 1 is entry 9.
    block().setU32(area + 8, 0x7FFFFFFF);
    press(EditorKey::firstNextEvent + 1);
    EXPECT_EQ(programs->scheduleCopy().eventIndex(9), 2);
    // Entry 1 would have changed if the page had fallen back to 0; the page is limited to 1
    // instead, and 1 x 8 + 1 gives entry 9.
    EXPECT_EQ(programs->scheduleCopy().eventIndex(1), -1);
}

TEST_F(EditorKeysTest, NoScheduleParameterIgnoresTheKeys)
{
    showSchedule(3);
    // Set after the editor is open, so the value is read when a key is pressed and not kept from
    // the time of opening.
    layer(editor).setDialogParam(0xBA000000);
    press(EditorKey::firstNextEvent);
    press(EditorKey::firstDayCode);
    EXPECT_EQ(programs->scheduleCopy().eventIndex(0), -1);
    // The day-code key would normally open its pop-up; the editor staying in front shows that it
    // was ignored.
    EXPECT_EQ(navigator->currentLayer(), editor);
}

TEST_F(EditorKeysTest, EntryPopupsKeepTheEditorsWorkAreaAndOrigin)
{
    const struct {
        const char *what;
        uint16_t key;
        uint16_t popup;
        uint32_t flags;
    } rows[] = {
        {"day code", EditorKey::firstDayCode + 2, dayPopup, 0x05000000},
        {"time", EditorKey::firstTime + 2, timePopup, 0x04002000},
    };
    for (const auto &row : rows) {
        showSchedule(12);
        block().setU32(area + 8, 1);   // page 1: row 2 is entry 10
        // A marker in word 3 of the work area, followed from here into the saved state and back.
        block().setU32(area + 12, 0x5A5A5A5A);
        LayerRecord popup = layer(row.popup);
        // The pop-up's flags must be in place before the key opens it, so that it returns to the
        // editor when closed.
        popup.setLayerFlags(LayerFlag::alwaysReturn | LayerFlag::popup);
        layer(editor).setDialogIndex(0);
        layer(editor).setPopupWidth(200);
        layer(editor).setPopupHeight(100);
        press(row.key);
        ASSERT_EQ(navigator->currentLayer(), row.popup) << row.what;
        // The pop-up learns its entry from this parameter: page 1 times 8 rows plus row 2 is 10.
        EXPECT_EQ(popup.dialogParam(), 10u) << row.what;
        EXPECT_EQ(popup.dialogFlags(), row.flags) << row.what;
        // Editor and pop-up share one work area, which is why the editor's words have to be saved
        // while the pop-up is open.
        EXPECT_EQ(popup.dialogAddress(), area) << row.what;
        EXPECT_EQ(popup.returnLayer(), editor) << row.what;
        // The saved copy keeps the layout of the work area: the word at offset 12 there is found
        // at offset 12 here.
        EXPECT_EQ(block().u32(SystemAddress::savedObjectState + 12), 0x5A5A5A5Au) << row.what;

        // The pop-up's keys change the work area; closing it restores the
        // editor's and centres the next pop-up where the editor stood.
        block().setU32(area + 12, 0);
        press(KeyCode::back);
        EXPECT_EQ(navigator->currentLayer(), editor) << row.what;
        EXPECT_EQ(word(3), 0x5A5A5A5Au) << row.what;
        // The centre is the editor's origin plus half its pop-up size: 40 + 200 / 2 and 70 + 100 /
        // 2, so (140, 120).
        EXPECT_EQ(panel->project->touch().samplePoint(), QPoint(40 + 100, 70 + 50)) << row.what;
    }
}

TEST_F(EditorKeysTest, DayCodeKeysSetTheEntryOfThePopup)
{
    showSchedule(12);
    layer(dayPopup).setDialogParam(10);
    // Key codes 10 to 23 map to day codes 0 to 13 by subtracting 10. The method is called directly
    // here, with the pop-up's layer, so no screen has to be opened.
    for (uint16_t key = 10; key <= 23; ++key) {   // the digits and the four keys after them
        panel->project->editorKeys().setDayCode(layer(dayPopup), key);
        EXPECT_EQ(programs->scheduleCopy().dayCode(10), key - 10);
    }
    panel->project->editorKeys().setDayCode(layer(dayPopup), 24);
    EXPECT_EQ(programs->scheduleCopy().dayCode(10), 13) << "not an entry key";
    // Entries run from 0 to 63, so 64 is the first invalid one. Key 12 would set day code 2 if it
    // reached any entry.
    layer(dayPopup).setDialogParam(64);
    panel->project->editorKeys().setDayCode(layer(dayPopup), 12);
    EXPECT_EQ(programs->scheduleCopy().dayCode(0), 0) << "entry 64 does not wrap to 0";
}

TEST_F(EditorKeysTest, OkWritesTheScheduleBackSorted)
{
    // The setup loads no schedules, so two empty ones are made here; OK needs a record to write
    // to.
    programs->loadSchedules(QByteArray(int(2 * scheduleRecordSize), '\0'));
    const ScheduleRecord copy = showSchedule(3);
    const uint8_t entries[3][3] = {{1, 8, 0}, {0, 12, 0}, {1, 7, 30}};
    for (uint32_t i = 0; i < 3; ++i) {
        copy.setDayCode(i, entries[i][0]);
        copy.setHour(i, entries[i][1]);
        copy.setMinute(i, entries[i][2]);
        // The event index holds the entry's first position, so it shows where each entry went in
        // the sort.
        copy.setEventIndex(i, int32_t(i));
    }
    // Picks the second schedule as the one OK writes to; showSchedule had chosen the first.
    layer(editor).setDialogIndex(1);
    layer(editor).setDialogParam(0x02000000);   // edits no schedule
    press(KeyCode::ok);
    EXPECT_EQ(programs->schedule(1)->entryCount(), 0u);

    // The working copy is kept when the editor is shown again, so the three entries need not be
    // entered a second time.
    navigator->gotoLayer(editor, DrawMode::full);
    layer(editor).setDialogParam(0);
    press(KeyCode::ok);
    const ConstScheduleRecord saved = *programs->schedule(1);
    // Sorted by day code, then hour, then minute: day 0 at 12:00 comes first, and on day 1 7:30
    // goes before 8:00. The events 1, 2, 0 moved with their times.
    const int expected[3][4] = {{0, 12, 0, 1}, {1, 7, 30, 2}, {1, 8, 0, 0}};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ((std::vector<int>{saved.dayCode(i), saved.hour(i), saved.minute(i), saved.eventIndex(i)}),
                  std::vector<int>(expected[i], expected[i] + 4));
    EXPECT_EQ(navigator->currentLayer(), home) << "the editor closed";
}

TEST_F(EditorKeysTest, OkTakesAValidSwitchingTimeIntoTheCopy)
{
    // The time is entered as two hexadecimal digits each for hour and minute, read as decimal:
    // 0x0730 is 7:30. The byte FF stands for any hour or minute and is stored as 255. 0x1A00 is
    // refused because A is not a decimal digit.
    const struct {
        uint32_t entered;
        bool valid;
        uint8_t hour, minute;
    } rows[] = {
        {0x0730, true, 7, 30},   {0x2359, true, 23, 59},  {0xFF15, true, 255, 15}, {0x12FF, true, 12, 255},
        {0x2400, false, 9, 9},   {0x0760, false, 9, 9},   {0x1A00, false, 9, 9},
    };
    for (const auto &row : rows) {
        showSchedule(3);
        // A starting time of 9:09 that no valid row uses, so a refused entry can be seen to leave
        // the old time in place.
        programs->scheduleWorkingCopy().setHour(2, 9);
        programs->scheduleWorkingCopy().setMinute(2, 9);
        LayerRecord popup = layer(timePopup);
        popup.setDialogFlags(0x04002000);
        popup.setDialogAddress(area);
        popup.setDialogParam(2);
        // Opened from the editor, which is why closing it leads back there.
        navigator->gotoLayer(timePopup, DrawMode::full);
        block().setU32(area, row.entered);
        // Cleared right before OK, so the list holds only what this key plays.
        sounds.clear();
        press(KeyCode::ok);
        EXPECT_EQ(sounds.events, row.valid ? std::vector<std::string>{} : errorBeep) << std::hex << row.entered;
        EXPECT_EQ(programs->scheduleCopy().hour(2), row.hour) << std::hex << row.entered;
        EXPECT_EQ(programs->scheduleCopy().minute(2), row.minute) << std::hex << row.entered;
        EXPECT_EQ(navigator->currentLayer(), editor) << "the pop-up closes either way";
    }
}

TEST_F(EditorKeysTest, OkWritesTheCalendarBackAndBackDropsIt)
{
    showCalendar(2024, 3, CalendarMode::set);
    press(EditorKey::firstCell + 4);
    press(KeyCode::back);
    // Back leaves the stored calendar as it was; the mark existed only in the working copy.
    EXPECT_FALSE(programs->calendar(1)->marked(dayIndex(2024, 3, 1)));

    showCalendar(2024, 3, CalendarMode::set);
    // No cell is pressed this time. Back did not clear the working copy and showing the editor did
    // not refill it, so OK writes the earlier mark of 1 March.
    press(KeyCode::ok);
    EXPECT_TRUE(programs->calendar(1)->marked(dayIndex(2024, 3, 1)));
    // Only the calendar chosen by the dialog index is written; its neighbour stays empty.
    EXPECT_FALSE(programs->calendar(0)->marked(dayIndex(2024, 3, 1)));
    EXPECT_EQ(navigator->currentLayer(), home);
}

} // namespace
} // namespace vela
