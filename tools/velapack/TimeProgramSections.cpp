/*
 * Compiles the calendars, events and schedules of the project JSON into tables of fixed-size
 * records and hands them over as archive members. Each record starts zeroed, receives its readable
 * forms (names, dates, actions, switching times), and then has named fields and raw keys laid over
 * it before it is appended. Calendars and events leave their names in lists that schedules later
 * use to turn names into record indices, so schedules must be compiled last. The first error is
 * recorded in the compiler and stops everything, and then no member is added.
 */
#include "TimeProgramSections.h"

#include "package/BlockCodec.h"
#include "package/CalendarRecords.h"
#include "package/EventRecords.h"
#include "package/ScheduleRecords.h"
#include "package/ScreenRecords.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <vector>

namespace vela {

// The JSON keys in the order in which compileTimePrograms compiles them.
const char *const timeProgramSections[3] = {"calendars", "events", "schedules"};

namespace {

constexpr uint8_t showLayerStyle = 0;        // event action: show a layer
constexpr uint8_t valueOperationStyle = 1;   // event action: a value operation

QString memberPath(const QString &path, const QString &key) { return path + QLatin1Char('.') + key; }
// Indices count from 0, so with memberPath the second action of the first event reads
// "events[0].actions[1]".
QString indexPath(const QString &path, int index) { return QStringLiteral("%1[%2]").arg(path).arg(index); }

// Records are built in plain byte vectors, then handed to the compiler's
// field setter as arrays.
using Bytes = std::vector<uint8_t>;

// Makes a copy, so the array stays valid when the vector is gone and later edits do not touch the
// vector.
QByteArray arrayOf(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Holds what one compilation has to remember between sections. The three public methods each
// compile a whole section; schedules() depends on the name lists that calendars() and events()
// fill, so one object must run them in that order. The methods return false once the compiler
// holds an error, and callers pass that straight up.
class Sections {
public:
    explicit Sections(SectionCompiler &compiler) : compiler(compiler) {}

    bool calendars(const QJsonArray &list, QByteArray *member);
    bool events(const QJsonArray &list, QByteArray *member);
    bool schedules(const QJsonArray &list, QByteArray *member);

private:
    bool recordName(const QJsonObject &object, const QString &path, size_t offset, size_t length, Bytes *record,
                    QStringList *names);
    bool finish(const QJsonObject &object, const QString &path, const FieldTable &fields, const Bytes &record,
                const QStringList &known, QByteArray *member);
    bool onlyKnown(const QStringList &otherKeys, const QString &path, const QStringList &known);
    bool markDays(const QJsonValue &days, const QString &path, Bytes *record);
    bool action(const QJsonValue &value, const QString &path, Bytes *record, uint32_t j);
    bool reference(const QJsonValue &value, const QString &path, const QStringList &names, const char *what,
                   int32_t *index);
    bool entry(const QJsonValue &value, const QString &path, Bytes *record, uint32_t i);
    bool switchingTime(const QString &text, const QString &path, uint8_t *day, uint8_t time[3]);

    // Borrowed from the caller and must outlive this object; it also receives the error text.
    SectionCompiler &compiler;
    // The position in the list is the index of the calendar's record, which is what a schedule
    // stores.
    QStringList calendarNames;
    // Likewise by event record index; switching times look their event up here.
    QStringList eventNames;
};

// "name": the record's name field and the name the other sections use.
bool Sections::recordName(const QJsonObject &object, const QString &path, size_t offset, size_t length,
                          Bytes *record, QStringList *names)
{
    const QJsonValue name = object.value(QLatin1String("name"));
    QByteArray bytes;
    if (!name.isUndefined()) {
        if (!compiler.panelText(name, memberPath(path, QStringLiteral("name")), &bytes))
            return false;
        // Measured in the bytes to be stored, not in the JSON text's characters. Refusing a length
        // equal to the field's keeps a zero byte after the name: a 32-byte field takes at most 31.
        if (size_t(bytes.size()) >= length)
            return compiler.fail(memberPath(path, QStringLiteral("name")),
                                 QStringLiteral("has %1 characters; at most %2 fit").arg(bytes.size()).arg(length - 1));
        // A lookup by name returns the first match, so a second record with the same name could
        // not be reached by it.
        if (names->contains(name.toString()))
            return compiler.fail(memberPath(path, QStringLiteral("name")),
                                 QStringLiteral("\"%1\" is already used").arg(name.toString()));
        std::copy(bytes.begin(), bytes.end(), record->begin() + ptrdiff_t(offset));
    }
    // Appended for a record without a name too, as an empty string. Skipping it would shift the
    // positions of all later names, and references would then resolve to the wrong record.
    names->append(name.toString());
    return true;
}

// The named fields and raw keys over the readable forms, then the record
// appended to the member.
bool Sections::finish(const QJsonObject &object, const QString &path, const FieldTable &fields, const Bytes &record,
                      const QStringList &known, QByteArray *member)
{
    // Works on a copy and appends it only after both steps succeed, so a failed record leaves
    // nothing in the member. `known` lists the keys the caller has already dealt with;
    // recordFields leaves those it does not take in `otherKeys`, and anything there that is not
    // known is an error.
    QByteArray bytes = arrayOf(record);
    QStringList otherKeys;
    if (!compiler.recordFields(object, path, fields, &bytes, &otherKeys) || !onlyKnown(otherKeys, path, known))
        return false;
    member->append(bytes);
    return true;
}

bool Sections::onlyKnown(const QStringList &otherKeys, const QString &path, const QStringList &known)
{
    for (const QString &key : otherKeys)
        if (!known.contains(key))
            return compiler.fail(memberPath(path, key), QStringLiteral("unknown field"));
    return true;
}

bool Sections::calendars(const QJsonArray &list, QByteArray *member)
{
    for (int c = 0; c < list.size(); ++c) {
        const QString path = indexPath(QStringLiteral("calendars"), c);
        if (!list[c].isObject())
            return compiler.fail(path, QStringLiteral("a calendar is a JSON object"));
        const QJsonObject calendar = list[c].toObject();
        Bytes record(calendarRecordSize);
        // The order is part of the result: name and days write into the zeroed record, then
        // finish() lets explicit fields override them. The short circuit ends at the first
        // failure.
        if (!recordName(calendar, path, CalendarOffset::calendarName, 32, &record, &calendarNames)
            || !markDays(calendar.value(QLatin1String("days")), memberPath(path, QStringLiteral("days")), &record)
            || !finish(calendar, path, calendarFields, record, {QStringLiteral("name"), QStringLiteral("days")},
                       member))
            return false;
    }
    return true;
}

// "days": dates "YYYY-MM-DD" and ranges "YYYY-MM-DD..YYYY-MM-DD", 1980..2107.
bool Sections::markDays(const QJsonValue &days, const QString &path, Bytes *record)
{
    // A calendar without "days" is valid and simply has no day marked.
    if (days.isUndefined())
        return true;
    if (!days.isArray())
        return compiler.fail(path, QStringLiteral("expects an array of dates"));
    const QJsonArray list = days.toArray();
    // A view on the record's own bytes: marking a day changes the record directly, and the vector
    // must not be resized while the view is in use.
    const CalendarRecord calendar(record->data());
    for (int k = 0; k < list.size(); ++k) {
        // A single date gives a list of one, so first and last are the same day.
        // "2024-05-01..2024-05-03" gives two ends and marks three days. A value that is not a
        // string becomes an empty text, which still yields one element for first() and last(), and
        // is rejected below.
        const QStringList ends = list[k].toString().split(QStringLiteral(".."));
        const QDate first = QDate::fromString(ends.first(), Qt::ISODate);
        const QDate last = QDate::fromString(ends.last(), Qt::ISODate);
        const auto inRange = [](const QDate &d) { return d.year() >= 1980 && d.year() <= 2107; };
        if (!list[k].isString() || ends.size() > 2 || !first.isValid() || !last.isValid() || last < first)
            return compiler.fail(indexPath(path, k),
                                 QStringLiteral("a day is \"YYYY-MM-DD\" or a range \"YYYY-MM-DD..YYYY-MM-DD\""));
        // Testing the two ends covers each day between them, because last is already known not to
        // precede first. It has to come before dayIndex is used.
        if (!inRange(first) || !inRange(last))
            return compiler.fail(indexPath(path, k), QStringLiteral("a calendar holds the years 1980 to 2107"));
        // The last day is included.
        for (QDate d = first; d <= last; d = d.addDays(1))
            calendar.mark(dayIndex(d.year(), d.month(), d.day()));
    }
    return true;
}

bool Sections::events(const QJsonArray &list, QByteArray *member)
{
    for (int e = 0; e < list.size(); ++e) {
        const QString path = indexPath(QStringLiteral("events"), e);
        if (!list[e].isObject())
            return compiler.fail(path, QStringLiteral("an event is a JSON object"));
        const QJsonObject event = list[e].toObject();
        Bytes record(eventRecordSize);
        const QJsonValue actions = event.value(QLatin1String("actions"));
        // The limit must be enforced before the count is narrowed to one byte and before the
        // actions are copied into the record's fixed slots.
        if (!actions.isUndefined() && (!actions.isArray() || uint32_t(actions.toArray().size()) > maxEventActions))
            return compiler.fail(memberPath(path, QStringLiteral("actions")),
                                 QStringLiteral("expects an array of up to %1 actions").arg(maxEventActions));
        const QJsonArray actionList = actions.toArray();
        // Written ahead of finish(), so a count given as a named field replaces the one taken from
        // the array.
        EventRecord(record.data()).data()[EventOffset::actionCount] = uint8_t(actionList.size());
        if (!recordName(event, path, EventOffset::eventName, 32, &record, &eventNames))
            return false;
        // The position in the array decides the slot, so actions keep their JSON order.
        for (int j = 0; j < actionList.size(); ++j)
            if (!action(actionList[j], indexPath(memberPath(path, QStringLiteral("actions")), j), &record, uint32_t(j)))
                return false;
        if (!finish(event, path, eventFields, record, {QStringLiteral("name"), QStringLiteral("actions")}, member))
            return false;
    }
    return true;
}

// An action: {"show": LAYER} or a value operation by the object fields; the
// type is the event action's and the style follows the form unless named.
bool Sections::action(const QJsonValue &value, const QString &path, Bytes *record, uint32_t j)
{
    if (!value.isObject())
        return compiler.fail(path, QStringLiteral("an action is a JSON object"));
    const QJsonObject object = value.toObject();
    Bytes readable(objectRecordSize);
    const ObjectRecord action(readable.data());
    action.setType(ObjectType::eventAction);
    // A value operation is assumed until a "show" key is found. Both type and style are only
    // defaults, since finish() applies the named fields afterwards.
    action.setStyle(valueOperationStyle);
    const QJsonValue show = object.value(QLatin1String("show"));
    if (!show.isUndefined()) {
        // A string has to be the name of a layer. A number is taken as the layer index itself;
        // checkTimePrograms is what compares stored indices with the layer count.
        const std::optional<uint32_t> layer = compiler.layerNamed(show.toString());
        if (!layer && !show.isDouble())
            return compiler.fail(memberPath(path, QStringLiteral("show")),
                                 QStringLiteral("\"%1\" is not the name of a layer").arg(show.toString()));
        action.setStyle(showLayerStyle);
        action.setLinkLayer(uint16_t(layer ? *layer : uint32_t(show.toInt())));
    }
    QByteArray bytes;
    // finish() appends to a local array here, because an action belongs in a fixed slot inside the
    // event and not at the end of a member.
    if (!finish(object, path, objectFields, readable, {QStringLiteral("show")}, &bytes))
        return false;
    // Slot j begins j object records after eventActionOffset; the caller has limited j to
    // maxEventActions.
    std::copy(bytes.begin(), bytes.end(), record->begin() + ptrdiff_t(eventActionOffset + j * objectRecordSize));
    return true;
}

// A name of `names`, a number (-1 none), or null (none).
bool Sections::reference(const QJsonValue &value, const QString &path, const QStringList &names, const char *what,
                         int32_t *index)
{
    // An absent key means the same as null, so "calendar" and "event" are both optional.
    if (value.isNull() || value.isUndefined()) {
        *index = -1;
        return true;
    }
    // Only whole numbers from -1 up are taken. For 2.5, toInt() gives 0, the comparison fails, and
    // the value ends in the error below. There is no upper limit here; checkTimePrograms reports
    // an index past its table.
    if (value.isDouble() && value.toDouble() == double(value.toInt()) && value.toInt() >= -1) {
        *index = value.toInt();
        return true;
    }
    *index = int32_t(names.indexOf(value.toString()));
    // The string test is needed besides the lookup: toString() of another type is empty, and an
    // empty text could match the entry of an unnamed record.
    if (!value.isString() || *index < 0)
        return compiler.fail(path,
                             QStringLiteral("\"%1\" is not the name of %2").arg(value.toString(), QLatin1String(what)));
    return true;
}

bool Sections::schedules(const QJsonArray &list, QByteArray *member)
{
    // Local, unlike the other two lists, because no section refers to a schedule by name; it
    // serves only to find duplicates.
    QStringList scheduleNames;
    for (int s = 0; s < list.size(); ++s) {
        const QString path = indexPath(QStringLiteral("schedules"), s);
        if (!list[s].isObject())
            return compiler.fail(path, QStringLiteral("a schedule is a JSON object"));
        const QJsonObject schedule = list[s].toObject();
        Bytes record(scheduleRecordSize);
        // Shares the record's bytes with recordName and entry, which write in place and never
        // resize the vector.
        const ScheduleRecord view(record.data());
        int32_t calendar = noCalendar;
        if (!recordName(schedule, path, ScheduleOffset::scheduleName, 32, &record, &scheduleNames)
            || !reference(schedule.value(QLatin1String("calendar")), memberPath(path, QStringLiteral("calendar")),
                          calendarNames, "a calendar", &calendar))
            return false;
        view.setCalendarIndex(calendar);
        const QJsonValue catchUp = schedule.value(QLatin1String("catchUp"));
        if (!catchUp.isUndefined() && !catchUp.isBool())
            return compiler.fail(memberPath(path, QStringLiteral("catchUp")), QStringLiteral("expects true or false"));
        // An absent "catchUp" reads as false and leaves the options at 0.
        view.setScheduleOptions(catchUp.toBool() ? ScheduleOption::catchUp : 0);
        const QJsonValue entries = schedule.value(QLatin1String("entries"));
        // Checked before any entry is written, as the record has room for only maxScheduleEntries
        // of them.
        if (!entries.isUndefined() && (!entries.isArray() || uint32_t(entries.toArray().size()) > maxScheduleEntries))
            return compiler.fail(
                memberPath(path, QStringLiteral("entries")),
                QStringLiteral("expects an array of up to %1 switching times").arg(maxScheduleEntries));
        const QJsonArray entryList = entries.toArray();
        view.setEntryCount(uint32_t(entryList.size()));
        for (int i = 0; i < entryList.size(); ++i)
            if (!entry(entryList[i], indexPath(memberPath(path, QStringLiteral("entries")), i), &record, uint32_t(i)))
                return false;
        // Runs after the entries, so explicit schedule fields have the last word over calendar,
        // options, count and switching times.
        if (!finish(schedule, path, scheduleFields, record,
                    {QStringLiteral("name"), QStringLiteral("calendar"), QStringLiteral("catchUp"),
                     QStringLiteral("entries")},
                    member))
            return false;
    }
    return true;
}

// {"at": "DAYS HH:MM[:SS]", "event": EVENT}.
bool Sections::entry(const QJsonValue &value, const QString &path, Bytes *record, uint32_t i)
{
    // A value that is not an object becomes an empty one here: the key loop finds nothing to
    // refuse, and the check that follows rejects it.
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != QLatin1String("at") && it.key() != QLatin1String("event"))
            return compiler.fail(memberPath(path, it.key()), QStringLiteral("unknown field"));
    uint8_t day = 0, time[3] = {0, 0, 0};
    int32_t event = noEventIndex;
    if (!value.isObject() || !object.value(QLatin1String("at")).isString())
        return compiler.fail(path, QStringLiteral("a switching time is {\"at\": \"Mon-Fri 08:00\", \"event\": ...}"));
    // Relies on the events having been compiled already; otherwise eventNames would be empty and
    // each name would be unknown.
    if (!switchingTime(object.value(QLatin1String("at")).toString(), memberPath(path, QStringLiteral("at")), &day, time)
        || !reference(object.value(QLatin1String("event")), memberPath(path, QStringLiteral("event")), eventNames,
                      "an event", &event))
        return false;
    // The record is touched only once both the time and the event are valid. The five setters fill
    // the parts of switching time i.
    const ScheduleRecord schedule(record->data());
    schedule.setDayCode(i, day);
    schedule.setHour(i, time[0]);
    schedule.setMinute(i, time[1]);
    schedule.setSecond(i, time[2]);
    schedule.setEventIndex(i, event);
    return true;
}

// "Mon-Fri 08:00", "Sun 22:30:15", "Mon-Sun **:30": a day code's name, then
// hours and minutes ("**" every one) and optional seconds.
bool Sections::switchingTime(const QString &text, const QString &path, uint8_t *day, uint8_t time[3])
{
    // Static, so the pattern is built once and reused. Seconds are optional and must be digits;
    // the "**" form exists only for hours and minutes.
    static const QRegularExpression form(QStringLiteral("^(\\S+) (\\d\\d|\\*\\*):(\\d\\d|\\*\\*)(?::(\\d\\d))?$"));
    const QRegularExpressionMatch match = form.match(text);
    // The match is exact and case-sensitive. The position of the name in dayCodeNames is the day
    // code that gets stored, so reordering that table would change the meaning of records.
    const auto named = std::find_if(std::begin(dayCodeNames), std::end(dayCodeNames),
                                    [&](const char *name) { return match.captured(1) == QLatin1String(name); });
    // The captures are converted before the match is tested: without a match they are empty and
    // give 0, and hasMatch() below then causes the error. "Sun 22:30:15" gives 22, 30 and 15;
    // left-out seconds give 0.
    const int hour = match.captured(2) == QLatin1String("**") ? anyHour : match.captured(2).toInt();
    const int minute = match.captured(3) == QLatin1String("**") ? anyMinute : match.captured(3).toInt();
    const int second = match.captured(4).toInt();
    // The wildcard values are exempted from the range tests by name, so they need not lie inside
    // the ordinary hours and minutes.
    if (!match.hasMatch() || named == std::end(dayCodeNames) || (hour > 23 && hour != anyHour)
        || (minute > 59 && minute != anyMinute) || second > 59)
        return compiler.fail(path, QStringLiteral("\"%1\" is not a switching time: a day (Mon .. Sun, Mon-Fri, "
                                                  "Sat-Sun, Mon-Sun), then HH:MM or HH:MM:SS, \"**\" for every hour "
                                                  "or minute")
                                       .arg(text));
    *day = uint8_t(named - std::begin(dayCodeNames));
    time[0] = uint8_t(hour);
    time[1] = uint8_t(minute);
    time[2] = uint8_t(second);
    return true;
}

} // namespace

bool compileTimePrograms(SectionCompiler &compiler, const QJsonObject &top, QList<ArchiveMember> *members)
{
    // One object for all three calls, as it carries the names from the first two to the third.
    Sections sections(compiler);
    QByteArray calendars, events, schedules;
    // A missing section reads as an empty array and compiles to nothing. Since members are added
    // only after this condition, an error in any section leaves the caller's list as it was.
    if (!sections.calendars(top.value(QLatin1String("calendars")).toArray(), &calendars)
        || !sections.events(top.value(QLatin1String("events")).toArray(), &events)
        || !sections.schedules(top.value(QLatin1String("schedules")).toArray(), &schedules))
        return false;
    // Presence of the key decides, not its content: an empty "calendars" array still produces an
    // empty calendar.dat, while a missing key produces no member.
    if (top.contains(QLatin1String("calendars")))
        members->append({QStringLiteral("calendar.dat"), calendars});
    // events.dat is the one table packed as a block; the other two are stored as built. This
    // matches checkTimePrograms, which expects the events unpacked and the others as stored.
    if (top.contains(QLatin1String("events")))
        members->append({QStringLiteral("events.dat"), BlockCodec::packBlock(events)});
    if (top.contains(QLatin1String("schedules")))
        members->append({QStringLiteral("schedule.dat"), schedules});
    return true;
}

} // namespace vela
