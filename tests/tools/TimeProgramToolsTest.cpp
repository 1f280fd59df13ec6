// velapack and the time programs: the calendars, events and schedules
// sections in their readable forms, their errors, and the references that
// `velapack check` reports out of range.
#include "BuiltProject.h"

#include "package/BlockCodec.h"
#include "package/CalendarRecords.h"
#include "package/EventRecords.h"
#include "package/ScheduleRecords.h"
#include "package/ScreenRecords.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>

namespace vela {
namespace {

// A project with two layers ("home", "night") and these sections (spliced
// in after the layers; start them with a comma).
QByteArray project(const QByteArray &sections)
{
    // A layer's position is its index: "home" is 0 and "night" is 1. The tests below rely on these
    // numbers.
    return QByteArray(R"({"settings": {"panelWidth": 480, "panelHeight": 800},
                          "layers": [{"name": "home"}, {"name": "night"}])")
        + sections + "}";
}

// Each compile replaces the stored result, and the helpers for members and checks read the latest
// one, so compile has to come first.
class TimeProgramToolsTest : public ::testing::Test {
protected:
    bool compile(const QByteArray &json)
    {
        built = buildProject(json);
        return built.ok;
    }
    // EXPECT is used because a function that returns a value cannot hold an ASSERT. A project that
    // compiles against expectation is reported here, and the caller still gets a string to
    // compare.
    std::string errorOf(const QByteArray &json)
    {
        EXPECT_FALSE(compile(json)) << json.constData();
        return built.error.toStdString();
    }
    QByteArray member(const char *name) const { return built.member(name); }
    QStringList check() const { return built.skippedReferences(); }

    BuiltProject built;
};

// The pointer leads into the array's own bytes, so the array must outlive any record made from it.
// That is why the tests keep each member in a named variable. The offset counts bytes: one record
// size leads to the second record.
const uint8_t *bytesOf(const QByteArray &array, size_t offset = 0)
{
    return reinterpret_cast<const uint8_t *>(array.constData()) + offset;
}

TEST_F(TimeProgramToolsTest, SectionsCompileToTheirRecords)
{
    // References are given both ways here, by name ("Comfort") and by index (1), as are numbers,
    // plain (100) and as hexadecimal strings ("0x10000"). The second calendar has no days and the
    // second schedule no name, which shows that both may be left out.
    ASSERT_TRUE(compile(project(R"(,
        "calendars": [{"name": "Holidays", "days": ["2024-03-01", "2024-12-30..2025-01-02"]}, {"name": "Empty"}],
        "events": [
          {"name": "Comfort", "eventGroup": 2, "actions": [
            {"valueAddress": 100, "valueType": 5, "operation": 0, "flags": "0x10000", "operand": 215,
             "datapointLink": "0x200001"},
            {"show": "night"}]},
          {"name": "Eco", "actions": [{"valueAddress": 100, "valueType": 5, "operation": 2, "flags": "0x10000", "operand": 5}]}],
        "schedules": [
          {"name": "Heating", "calendar": "Holidays", "catchUp": true, "entries": [
            {"at": "Mon-Fri 06:30", "event": "Comfort"},
            {"at": "Sat-Sun 08:00:15", "event": 1},
            {"at": "Mon-Sun **:30", "event": null},
            {"at": "Sun 22:**", "event": "Eco"}]},
          {"entries": [{"at": "Wed 12:00", "event": "Eco"}], "editorEventGroup": 2}]
    )"))) << built.error.toStdString();

    const QByteArray calendars = member("calendar.dat");
    ASSERT_EQ(calendars.size(), int(2 * calendarRecordSize)) << "stored as is";
    const ConstCalendarRecord holidays(bytesOf(calendars));
    EXPECT_STREQ(reinterpret_cast<const char *>(holidays.data()), "Holidays");
    // Counting over the whole index range catches stray marks that a check of the expected days
    // alone would miss. One single day and a range of four days across the new year, both ends
    // included, make 5.
    int marked = 0;
    for (int64_t day = 0; day < dayIndexLimit; ++day)
        marked += holidays.marked(day);
    EXPECT_EQ(marked, 5);
    for (const auto &[y, m, d] : {std::tuple{2024, 3, 1}, {2024, 12, 30}, {2024, 12, 31}, {2025, 1, 1}, {2025, 1, 2}})
        EXPECT_TRUE(holidays.marked(dayIndex(y, m, d))) << y << "-" << m << "-" << d;

    // Events are stored packed, unlike calendars and schedules, so the member has to be unpacked
    // before its size says anything about the number of records.
    const QByteArray events = BlockCodec::unpackBlock(member("events.dat"));
    ASSERT_EQ(events.size(), int(2 * eventRecordSize)) << "packed";
    const ConstEventRecord comfort(bytesOf(events));
    EXPECT_STREQ(reinterpret_cast<const char *>(comfort.data()), "Comfort");
    EXPECT_EQ(comfort.actionCount(), 2u);
    EXPECT_EQ(comfort.eventGroup(), 2u);
    EXPECT_EQ(comfort.action(0).type(), ObjectType::eventAction);
    // The source gives no style for either action. The one that writes a value comes out as style
    // 1, the one with "show" as style 0.
    EXPECT_EQ(comfort.action(0).style(), 1);
    EXPECT_EQ(comfort.action(0).operand(), 215u);
    EXPECT_EQ(comfort.action(0).datapointLink(), 0x200001u);
    EXPECT_EQ(comfort.action(1).type(), ObjectType::eventAction);
    EXPECT_EQ(comfort.action(1).style(), 0);
    EXPECT_EQ(comfort.action(1).linkLayer(), 1);
    // The second record starts one record size further on; operation 2 is the one given for "Eco".
    EXPECT_EQ(ConstEventRecord(bytesOf(events, eventRecordSize)).action(0).operation(), 2);

    const QByteArray schedules = member("schedule.dat");
    ASSERT_EQ(schedules.size(), int(2 * scheduleRecordSize)) << "stored as is";
    const ConstScheduleRecord heating(bytesOf(schedules));
    EXPECT_STREQ(reinterpret_cast<const char *>(heating.data() + ScheduleOffset::scheduleName), "Heating");
    EXPECT_EQ(heating.calendarIndex(), 0);
    EXPECT_EQ(heating.scheduleOptions(), ScheduleOption::catchUp);
    EXPECT_EQ(heating.entryCount(), 4u);
    // The expected rows show the encoding. Mon-Fri is day code 7, Sat-Sun 8, Mon-Sun 9 and Sun 6;
    // "**" becomes 255, seconds left out become 0, and a null event becomes -1. So "Sun 22:**"
    // with "Eco" reads 6, 22, 255, 0 and event 1.
    const struct {
        uint8_t day, hour, minute, second;
        int32_t event;
    } entries[] = {{7, 6, 30, 0, 0}, {8, 8, 0, 15, 1}, {9, 255, 30, 0, -1}, {6, 22, 255, 0, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(heating.dayCode(i), entries[i].day) << i;
        EXPECT_EQ(heating.hour(i), entries[i].hour) << i;
        EXPECT_EQ(heating.minute(i), entries[i].minute) << i;
        EXPECT_EQ(heating.second(i), entries[i].second) << i;
        EXPECT_EQ(heating.eventIndex(i), entries[i].event) << i;
    }
    // A schedule that names no calendar must hold the marker for none, since index 0 would tie it
    // to "Holidays".
    const ConstScheduleRecord second(bytesOf(schedules, scheduleRecordSize));
    EXPECT_EQ(second.calendarIndex(), noCalendar);
    EXPECT_EQ(second.scheduleOptions(), 0);
    EXPECT_EQ(second.editorEventGroup(), 2u);
    EXPECT_TRUE(check().isEmpty()) << check().join('\n').toStdString();
}

TEST_F(TimeProgramToolsTest, NamedFieldsAndRawKeysOverrideTheReadableForms)
{
    // Each value is given twice, once readable and once by field name or raw key, with different
    // results. Calendar "A" would be index 0 but calendarIndex says 5; "show" would give style 0
    // but style says 1; one action is listed but actionCount says 7.
    ASSERT_TRUE(compile(project(R"(, "calendars": [{"name": "A"}],
        "events": [{"name": "E", "actions": [{"show": "home", "style": 1}], "actionCount": 7}],
        "schedules": [{"calendar": "A", "calendarIndex": 5, "catchUp": true, "@41": [0],
                       "entries": [{"at": "Mon 01:02", "event": "E"}], "dayCode": [3]}])")))
        << built.error.toStdString();
    const QByteArray events = BlockCodec::unpackBlock(member("events.dat"));
    const ConstEventRecord event(bytesOf(events));
    EXPECT_EQ(event.actionCount(), 7u);
    EXPECT_EQ(event.action(0).style(), 1);
    const QByteArray schedules = member("schedule.dat");
    const ConstScheduleRecord schedule(bytesOf(schedules));
    EXPECT_EQ(schedule.calendarIndex(), 5);
    // The raw key writes 0 over the option that "catchUp" set.
    EXPECT_EQ(schedule.scheduleOptions(), 0);
    // The array replaces the day that "Mon" gave for entry 0. The hour has no field of its own in
    // the source, so it keeps the 1 from "01:02".
    EXPECT_EQ(schedule.dayCode(0), 3);
    EXPECT_EQ(schedule.hour(0), 1);
}

TEST_F(TimeProgramToolsTest, BadSectionsNameTheirPath)
{
    struct Case {
        const char *sections;
        const char *error;
    };
    // Indexes in the paths count from 0. Several inputs lie just past a limit: 1979-12-31 is one
    // day before the first year, 24:00 and 08:60 are one step past the last hour and minute, and
    // the long name has 34 characters where 31 fit. A range that runs backwards is refused as well
    // as a date that does not exist.
    const Case cases[] = {
        {R"("calendars": {})", "project.json: calendars: expects an array"},
        {R"("calendars": [{"days": ["2024-02-30"]}])", "project.json: calendars[0].days[0]: a day is \"YYYY-MM-DD\""},
        {R"("calendars": [{"days": ["2024-03-05..2024-03-01"]}])", "project.json: calendars[0].days[0]: a day is"},
        {R"("calendars": [{"days": ["1979-12-31"]}])", "project.json: calendars[0].days[0]: a calendar holds the years 1980 to 2107"},
        {R"("calendars": [{"name": "A"}, {"name": "A"}])", "project.json: calendars[1].name: \"A\" is already used"},
        {R"("calendars": [{"month": 3}])", "project.json: calendars[0].month: unknown field"},
        {R"("events": [{"actions": [{"show": "attic"}]}])", "project.json: events[0].actions[0].show: \"attic\" is not the name of a layer"},
        {R"("events": [{"actions": [{"valueAdress": 1}]}])", "project.json: events[0].actions[0].valueAdress: unknown field"},
        {R"("events": [{"name": "0123456789012345678901234567890123"}])", "project.json: events[0].name: has 34 characters; at most 31 fit"},
        {R"("schedules": [{"entries": [{"at": "Mon-Fr 08:00"}]}])", "project.json: schedules[0].entries[0].at: \"Mon-Fr 08:00\" is not a switching time"},
        {R"("schedules": [{"entries": [{"at": "Mon 24:00"}]}])", "project.json: schedules[0].entries[0].at: \"Mon 24:00\" is not a switching time"},
        {R"("schedules": [{"entries": [{"at": "Mon 08:60"}]}])", "project.json: schedules[0].entries[0].at: \"Mon 08:60\" is not a switching time"},
        {R"("schedules": [{"entries": [{"at": "Mon 08:00", "event": "Party"}]}])", "project.json: schedules[0].entries[0].event: \"Party\" is not the name of an event"},
        {R"("schedules": [{"entries": [{"at": "Mon 08:00", "when": 1}]}])", "project.json: schedules[0].entries[0].when: unknown field"},
        {R"("schedules": [{"calendar": "Holidays"}])", "project.json: schedules[0].calendar: \"Holidays\" is not the name of a calendar"},
        {R"("schedules": [{"catchUp": 1}])", "project.json: schedules[0].catchUp: expects true or false"},
        {R"("schedules": [{"entries": {}}])", "project.json: schedules[0].entries: expects an array of up to 64 switching times"},
    };
    for (const Case &c : cases) {
        // The sections in the table have no leading comma, so it is added here, where they follow
        // the layers.
        const std::string message = errorOf(project(QByteArray(", ") + c.sections));
        // Only the start of the message is compared, as long as the expected text. Some rows stop
        // early, such as the one ending in "a day is", and leave the rest of the wording open.
        EXPECT_EQ(message.substr(0, strlen(c.error)), c.error) << c.sections << "\n" << message;
    }
}

TEST_F(TimeProgramToolsTest, CheckReportsReferencesPastTheirTables)
{
    // The build takes numeric references without checking them against the tables, so a project
    // with wrong ones can be made from JSON. With two layers the valid indexes are 0 and 1, so
    // "show": 2 is the first one past the end.
    ASSERT_TRUE(compile(project(R"(, "calendars": [{"name": "A"}],
        "events": [{"name": "E", "actions": [{"show": 2}, {"show": "night"}]}],
        "schedules": [{"calendar": 1, "entries": [{"at": "Mon 08:00", "event": "E"}, {"at": "Mon 09:00", "event": 1},
                                                  {"at": "Mon 10:00", "event": -1}]},
                      {"calendarIndex": -7}])")))
        << built.error.toStdString();
    // Event -1 is absent from the list because it means no event, while calendar -7 is reported
    // although it is negative too. The findings on schedules come before those on events, and the
    // comparison depends on that order.
    EXPECT_EQ(check(), QStringList({
        "schedule.dat record 0: calendar 1 is past calendar.dat (1 calendars); the schedule runs on every day",
        "schedule.dat record 0: switching time 1: event 1 is past events.dat (1 events); it never fires",
        "schedule.dat record 1: calendar -7 is past calendar.dat (1 calendars); the schedule runs on every day",
        "events.dat record 0 action 0: layer 2 is past layers.dat (2 layers); the action shows nothing",
    }));
}

// The time-programs example of docs/project-json.md compiles as the page says.
TEST_F(TimeProgramToolsTest, DocumentedExampleCompiles)
{
    QFile page(QStringLiteral(VELA_DOCS_DIR "/project-json.md"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // The first JSON block after the heading is taken. The 8 skips the opening fence: three
    // backticks, "json" and the line break.
    const int start = text.indexOf("```json\n", text.indexOf("## Time programs")) + 8;
    // The text ends at the next fence, so the example has to be one complete project in a single
    // block.
    ASSERT_TRUE(compile(text.mid(start, text.indexOf("```", start) - start))) << built.error.toStdString();
    // These sizes fix the example at one calendar and two events, so a change to the page that
    // adds or removes one has to be made here too.
    EXPECT_EQ(member("calendar.dat").size(), int(calendarRecordSize));
    EXPECT_EQ(BlockCodec::unpackBlock(member("events.dat")).size(), int(2 * eventRecordSize));
    const QByteArray schedules = member("schedule.dat");
    const ConstScheduleRecord schedule(bytesOf(schedules));
    EXPECT_EQ(schedule.entries(), 4u);
    EXPECT_EQ(schedule.eventIndex(1), 1);
    EXPECT_TRUE(check().isEmpty());
}

} // namespace
} // namespace vela
