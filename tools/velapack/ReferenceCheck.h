// The reference part of `velapack check`: every reference in layers.dat and
// objects.dat that the player would skip, because its target lies outside the
// table it points into, and every datapoint value it would not write.
#pragma once

#include <QStringList>

namespace vela {

class ProjectArchive;

// One line per problem, naming the layer and the object (its index within
// the layer and its record in objects.dat): an object run past the object
// array, a string offset past the string block, a font or picture slot that
// the preload list does not fill, a condition number past the condition list
// that a full draw of the layer builds, animation frames past the layer's
// objects; also screen members that do not unpack. Then the datapoint
// tables: members that do not unpack, and raw and LON records whose value
// would lie outside the variable area (0..63999) or whose length is past
// their record. Last the sounds: preloaded sounds missing from the package,
// and preloaded sounds and members with the sound extension (.qvs) that do
// not decode. Then the scripts (ScriptCheck.h), the alarm groups
// (AlarmCheck.h), the time programs (TimeProgramCheck.h) and the samplings
// with the trend objects' references to them (SamplingCheck.h).
QStringList skippedReferences(const ProjectArchive &archive);

} // namespace vela
