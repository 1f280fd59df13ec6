// The time-program part of `velapack check`: the references that the
// schedule task and the event performer would skip.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>

namespace vela {

// One line per problem: a schedule's calendar past calendar.dat (the schedule
// then runs on every day), a switching time's event past events.dat (it never
// fires), an event action that shows a layer past layers.dat. `calendars`
// and `schedules` as stored, `events` unpacked; `layerCount` the records of
// layers.dat.
void checkTimePrograms(const QByteArray &calendars, const QByteArray &events, const QByteArray &schedules,
                       uint32_t layerCount, QStringList *problems);

} // namespace vela
