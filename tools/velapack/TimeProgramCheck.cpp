/*
 * Resolves the indices that link the time-program tables: schedules to calendars and events, and
 * event actions to layers. The record counts come from the table sizes, and each index is compared
 * with the count of the table it points into. Schedules are walked first, then all events, whether
 * or not a schedule uses them. Findings are only appended to the caller's list.
 */
#include "TimeProgramCheck.h"

#include "package/CalendarRecords.h"
#include "package/EventRecords.h"
#include "package/ScheduleRecords.h"

namespace vela {
namespace {

// The one action style whose linkLayer is checked here; actions of other styles pass whatever that
// field holds.
constexpr uint8_t showLayerStyle = 0;

uint32_t recordCount(const QByteArray &table, size_t recordSize)
{
    return uint32_t(size_t(table.size()) / recordSize);
}

const uint8_t *recordAt(const QByteArray &table, size_t recordSize, uint32_t index)
{
    // The index must be below recordCount for the same table and size. The pointer refers to the
    // array's own bytes, so the array must outlive the record view built on it.
    return reinterpret_cast<const uint8_t *>(table.constData()) + size_t(index) * recordSize;
}

} // namespace

void checkTimePrograms(const QByteArray &calendars, const QByteArray &events, const QByteArray &schedules,
                       uint32_t layerCount, QStringList *problems)
{
    const uint32_t calendarCount = recordCount(calendars, calendarRecordSize);
    const uint32_t eventCount = recordCount(events, eventRecordSize);
    for (uint32_t s = 0; s < recordCount(schedules, scheduleRecordSize); ++s) {
        const ConstScheduleRecord schedule(recordAt(schedules, scheduleRecordSize, s));
        const QString where = QStringLiteral("schedule.dat record %1: ").arg(s);
        const int32_t calendar = schedule.calendarIndex();
        // The "no calendar" value is let through first, and negatives are caught before the cast
        // to unsigned. With 3 calendars, 0 to 2 pass and 3 is reported.
        if (calendar != noCalendar && (calendar < 0 || uint32_t(calendar) >= calendarCount))
            problems->append(where + QStringLiteral("calendar %1 is past calendar.dat (%2 calendars); "
                                                    "the schedule runs on every day")
                                         .arg(calendar).arg(calendarCount));
        for (uint32_t i = 0; i < schedule.entries(); ++i) {
            const int32_t event = schedule.eventIndex(i);
            // Same test as for the calendar: an entry without an event is valid and gives no
            // report.
            if (event != noEventIndex && (event < 0 || uint32_t(event) >= eventCount))
                problems->append(where + QStringLiteral("switching time %1: event %2 is past events.dat (%3 events); "
                                                        "it never fires")
                                             .arg(i).arg(event).arg(eventCount));
        }
    }
    for (uint32_t e = 0; e < eventCount; ++e) {
        const ConstEventRecord event(recordAt(events, eventRecordSize, e));
        for (uint32_t j = 0; j < event.actions(); ++j) {
            const ConstObjectRecord action = event.action(j);
            if (action.type() == ObjectType::eventAction && action.style() == showLayerStyle
                && action.linkLayer() >= layerCount)
                problems->append(QStringLiteral("events.dat record %1 action %2: layer %3 is past layers.dat "
                                                "(%4 layers); the action shows nothing")
                                     .arg(e).arg(j).arg(action.linkLayer()).arg(layerCount));
        }
    }
}

} // namespace vela
