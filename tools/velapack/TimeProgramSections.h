// The time-program sections of `velapack build`: "calendars", "events" and
// "schedules" become calendar.dat, events.dat (packed) and schedule.dat in
// their readable forms (docs/project-json.md): a calendar's marked days as
// dates and date ranges, an event's actions (a layer to show by name, or a
// value operation by the object record's field names), a schedule's
// switching times as "Mon-Fri 08:00" with an event by name. Every record also
// takes the field names of its table and raw "@OFFSET" keys, which override
// the readable forms.
#pragma once

#include "CompilerSection.h"
#include "package/ProjectArchive.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vela {

// The members of the sections present in `top` (in the order calendar.dat,
// events.dat, schedule.dat), appended to `members`; false after
// compiler.fail.
bool compileTimePrograms(SectionCompiler &compiler, const QJsonObject &top, QList<ArchiveMember> *members);

// The section names, for the compiler's list of known sections.
extern const char *const timeProgramSections[3];

} // namespace vela
