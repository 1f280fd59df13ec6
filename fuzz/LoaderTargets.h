// The loader fuzz targets: one function per loader, each taking the bytes of
// the one member (or record table) it reads, unpacked. CMake makes one
// libFuzzer program per function (LOADER_fuzz), so that every loader keeps a
// corpus of its own. Each loads its bytes as the start-up does and then runs
// the unit that reads them for a little while, so that the sanitizers see
// every read and write the records lead to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vela::loaderfuzz {

// The settings member: the runtime's constructor (size check, device model,
// window), the settings accessors and, for a panel no larger than the small
// fuzz panel, a start and a second of panel time.
void settings(const uint8_t *data, size_t size);
// A .qvf font decoded, then every code drawn with it on a small canvas.
void fonts(const uint8_t *data, size_t size);
// A picture member (PNG through QImage) loaded into a slot and on demand,
// then drawn at a few places of a small canvas, with and without a colour key.
void pictures(const uint8_t *data, size_t size);
// The alarm groups: loaded, started, evaluated over changing values, acknowledged.
void alarms(const uint8_t *data, size_t size);
// One datapoint table (byte 0 picks which, and the protocol bits that
// enable it): loaded, defaults applied, LON primed, links marked and sent.
void datapoints(const uint8_t *data, size_t size);
// The calendars, under a fixed set of schedules that name them.
void calendars(const uint8_t *data, size_t size);
// The schedules, over fixed calendars and events: run at several times of
// the week, caught up, opened and saved by the editor.
void schedules(const uint8_t *data, size_t size);
// The samplings: loaded, rows stored over clock steps, periods applied.
void samplings(const uint8_t *data, size_t size);
// The string block, the objects, the layers and the events: each put into
// the small base project (fuzz/base.json, without its pictures and sounds)
// in place of its own member, then the start-up run on the small panel (the screen records and
// the actions inside events need the renderer, the touch task and the event
// performer around them).
void strings(const uint8_t *data, size_t size);
void objects(const uint8_t *data, size_t size);
void layers(const uint8_t *data, size_t size);
void events(const uint8_t *data, size_t size);

} // namespace vela::loaderfuzz
